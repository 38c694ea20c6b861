// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// A folder of a test shown on another folder through tests/stallfs, a file system whose
/// reads stop answering once they reach @p stallOffset bytes into a file, as a dead network
/// mount or a hung card does, until release(). Files that end before the offset read as
/// usual. With ReadsAndChanges it takes changes, and every removal and rename stops
/// answering too (for at most 20 seconds, so that a wait for it fails the test rather
/// than hanging it). The mount lives in a mount namespace private to the test process
/// (tests run as root), so it never shows outside it; the destructor lets the reads go
/// and unmounts.
/// isMounted() says whether it worked and whyNot() why it did not.
class StallingMount {
public:
    /// What stops answering.
    enum Stalls {
        Reads, ///< reads past the offset, on a read-only file system
        ReadsAndChanges, ///< those, and every removal and rename of a name
    };

    StallingMount(const QString &source, const QString &mountPoint, qint64 stallOffset,
        Stalls stalls = Reads);
    ~StallingMount();
    StallingMount(const StallingMount &) = delete;
    StallingMount &operator=(const StallingMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    /// @p name as seen through the mount.
    QString path(const QString &name) const;
    /// Whether a read has reached the offset and waits (or waited before release()).
    bool readBlocked() const;
    /// The file that exists once a read has blocked, for a program the test runs.
    QString blockedMarker() const;
    /// Whether a removal or a rename has stopped and waits (or waited before release()).
    bool changeBlocked() const;
    /// Lets every read and change go on, those waiting and those to come.
    void release();

    /// A program of the build named by its place under the build's top folder, which is
    /// one level above the tests' and the benchmarks' own folders.
    static QString builtProgram(const char *underBuild);

private:
    bool mountShows() const;

    QString m_mountPoint;
    QTemporaryDir m_control;
    QProcess m_process;
    QString m_whyNot;
    bool m_mounted = false;
    bool m_released = false;
};

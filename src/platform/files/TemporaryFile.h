// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/UniqueFd.h"

#include <QByteArray>

/// A new file under a hidden name of its own next to the file it is to become, which is
/// removed again unless it is given its final name. Copies and replacements are written
/// here, flushed and only then renamed, so that the final name is never seen half written
/// and a failure leaves the folder as it was.
class TemporaryFile {
public:
    /// Creates the file beside @p target (a path in the system's encoding) with the
    /// permissions the umask allows a new file; isOpen() is false, with errno set, when
    /// the folder refuses.
    explicit TemporaryFile(const QByteArray &target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return m_fd.isOpen(); }
    int fd() const { return m_fd.get(); }
    const QByteArray &path() const { return m_path; }

    /// Flushes the bytes to the disk and closes the file: 0 or the errno.
    int flushAndClose();
    /// Renames the file to its target, replacing what is there when @p replace is true and
    /// refusing an existing name otherwise: 0 or the errno. Once done, the file stays.
    int commit(bool replace);

private:
    QByteArray m_target;
    QByteArray m_path;
    UniqueFd m_fd;
    bool m_committed = false;
};

/// Flushes the folder holding @p path, so that a rename in it survives a stick pulled at
/// once; a folder that cannot be flushed is no failure.
void flushFolderOf(const QByteArray &path);

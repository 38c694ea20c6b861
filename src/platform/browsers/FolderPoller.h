// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

#include <map>
#include <memory>

class QSocketNotifier;

/// Looks at a few folders about once a second and says when one of them changed: the
/// stand-in for the kernel's notices on a folder it will not watch (its watch limit used
/// up). The looking runs on a thread of its own, so that a folder on a share that hangs
/// never stops the window; the thread never touches a widget, and hands its news over
/// through a descriptor.
class FolderPoller : public QObject {
    Q_OBJECT
public:
    /// How long the thread waits between two looks.
    static constexpr int IntervalMs = 1000;

    /// What a look at a folder tells: which folder, and what changes with its entries.
    struct Stamp {
        int error = 0;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0; // ns
        qint64 changed = 0; // ns
        quint64 links = 0;
        qint64 size = 0;

        /// Looks at the folder of native name @p folder now.
        static Stamp of(const QByteArray &folder);
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    explicit FolderPoller(QObject *parent = nullptr);
    ~FolderPoller() override;

    /// Looks at exactly these folders (native names) from now on, each compared first
    /// against the stamp given, taken when its list was read.
    void poll(std::map<QByteArray, Stamp> folders);

Q_SIGNALS:
    /// At least one folder looked different from the time before.
    void changed();

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared);
    void takeNews();

    std::shared_ptr<Shared> m_shared;
    QSocketNotifier *m_news = nullptr;
    bool m_started = false;
};

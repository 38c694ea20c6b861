// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/UniqueFd.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>

class FolderPoller;
class QSocketNotifier;

/// Watches a few folders for entries that other programs add, remove or rename, and says
/// once that they changed after a burst of changes has settled, or at the latest
/// LongestWaitMs after the first change of a burst that goes on and on.
///
/// The kernel's notices (inotify) watch a folder by its name and hold nothing open in it,
/// so a volume shown in the lists can still be unmounted. A folder the kernel will not
/// watch (its limit of watches used up) is looked at about once a second instead.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    /// Quiet time after the last change before changed() is emitted.
    static constexpr int kSettleMs = 200;
    /// Longest time from the first change of a burst to changed(), while nothing holds it.
    static constexpr int kLongestWaitMs = 1000;
    /// How often a held change asks again whether it may go.
    static constexpr int kHeldRetryMs = 100;

    explicit FolderWatch(QObject *parent = nullptr);
    ~FolderWatch() override;

    /// Watches exactly @p folders (absolute paths, bytes kept as in NativeName); a folder
    /// that cannot be looked at is left out. A folder replaced by another of the same path
    /// since the last call is watched anew.
    void watch(const QStringList &folders);
    /// The folders watched right now, by notice or by looking.
    QStringList watched() const;
    /// Those of watched() that are looked at because the kernel would not watch them.
    QStringList polled() const;
    /// While @p held answers true, a due changed() waits, and goes out once it answers false.
    void setHold(std::function<bool()> held);
    /// Forgets the changes seen so far, as after a re-read that has already shown them.
    void forgetPending();

Q_SIGNALS:
    /// The watched folders changed since the last changed() (or forgetPending()).
    void changed();
    /// A due changed() waits because the hold answered true.
    void held();

private:
    struct Watched {
        int descriptor = -1; // the kernel's watch; -1 while looked at, or once it is gone
        quint64 device = 0;
        quint64 inode = 0;
        bool polled = false;
    };

    void readNotices();
    void noteChange();
    void timeUp();
    void unwatch(const QString &folder);
    void pollUnwatchable();

    UniqueFd m_notices;
    QSocketNotifier *m_noticeReady = nullptr;
    FolderPoller *m_poller = nullptr;
    std::map<QString, Watched> m_folders;
    std::function<bool()> m_held;
    QTimer m_timer;
    QElapsedTimer m_firstChange; // valid while a change is pending
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/UniqueFd.h"

#include <QObject>

#include <chrono>

class QSocketNotifier;
class QTimer;

/// Tells when something is mounted or unmounted in this process's mount namespace, from
/// the kernel's own notice on /proc/self/mountinfo; nothing is read on a timer.
class MountWatcher : public QObject {
    Q_OBJECT
public:
    /// How long a burst of mounts and unmounts is gathered into one changed().
    static constexpr std::chrono::milliseconds kSettle { 100 };

    /// Starts watching; without a readable mount table nothing is watched.
    explicit MountWatcher(QObject *parent = nullptr);
    ~MountWatcher() override;

    /// Whether the mount table could be opened, so that changed() can come at all.
    bool isWatching() const { return m_table.isOpen(); }

Q_SIGNALS:
    /// The mount table changed; comes once kSettle after the first change of a burst.
    void changed();

private:
    void tableTouched();

    UniqueFd m_table;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_settle = nullptr;
};

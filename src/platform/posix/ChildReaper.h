// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <sys/types.h>
#include <vector>

/// Collects the exit status of started programs, so that none lingers as a zombie. Programs
/// whose launcher is gone are kept here and collected on a slow poll until they end.
class ChildReaper : public QObject {
    Q_OBJECT
public:
    /// Collects @p pid if it has ended (never waits). True when it has ended, also when it
    /// was collected before or is not a child of this program.
    static bool reapIfEnded(pid_t pid);
    /// Takes over @p pids that nobody watches any more; each is collected once it ends.
    static void adopt(const std::vector<pid_t> &pids);

private:
    explicit ChildReaper(QObject *parent);
    void poll();

    QTimer m_timer;
    std::vector<pid_t> m_pids;
};

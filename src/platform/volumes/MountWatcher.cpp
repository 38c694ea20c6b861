// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volumes/MountWatcher.h"

#include "platform/posix/RetryingIo.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

MountWatcher::MountWatcher(QObject *parent)
    : QObject(parent)
    , m_table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
    , m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettle);
    connect(m_settle, &QTimer::timeout, this, &MountWatcher::changed);
    if (!m_table.isOpen())
        return;
    // The kernel marks the open table with POLLPRI (and POLLERR) after every mount and
    // unmount; that is what an Exception notifier waits for, in Qt's glib and plain Unix
    // event loops alike.
    m_notifier = new QSocketNotifier(m_table.get(), QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatcher::tableTouched);
}

MountWatcher::~MountWatcher()
{
    // The notifier must let go of the descriptor before it is closed.
    delete m_notifier;
}

void MountWatcher::tableTouched()
{
    // Current kernels clear the notice once poll() has reported it; reading the table
    // again from its start is the documented acknowledgement, so that no kernel reports
    // the same change twice.
    if (::lseek(m_table.get(), 0, SEEK_SET) == 0) {
        char buffer[4096];
        while (readRetrying(m_table.get(), buffer, sizeof buffer) > 0) { }
    }
    // Not restarted by later notices: a long storm of mounts still refreshes every
    // kSettle rather than never.
    if (!m_settle->isActive())
        m_settle->start();
}

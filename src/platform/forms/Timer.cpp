// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Timer.h"

#include "platform/errors/Exception.h"

// Drives a QTimer and passes its timeouts on as the Timer signal.
TTimer::TTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::Timer);
}

void TTimer::setInterval(int milliseconds)
{
    // While off, the interval is only stored; setEnabled arms the timer with it.
    m_interval = milliseconds;
    if (m_enabled)
        m_timer.start(m_interval);
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (enabled) {
        m_timer.start(m_interval);
        if (!m_timer.isActive())
            throw EOutOfResources(QStringLiteral("Not enough timers available"));
    } else {
        m_timer.stop();
    }
    // Set last, so after the throw the timer still counts as off.
    m_enabled = enabled;
}

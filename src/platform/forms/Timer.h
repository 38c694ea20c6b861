// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

/// A repeating timer. Turning it on when it is on, or off when it is off, does nothing;
/// turning it on arms it afresh, so the first tick comes one full interval later.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject *parent = nullptr);

    int Interval() const { return m_interval; }
    void setInterval(int milliseconds);
    bool Enabled() const { return m_enabled; }
    /// Raises EOutOfResources "Not enough timers available" when the system refuses a timer.
    void setEnabled(bool enabled);

Q_SIGNALS:
    /// One tick; the receiver runs its handler inside the error guard.
    void Timer();

private:
    QTimer m_timer;
    int m_interval = 1000;
    bool m_enabled = false;
};

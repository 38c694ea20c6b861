// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a Qt Widgets program (LD_PRELOAD) by bench/run_startup.sh: once the
// first top-level window has painted its first frame, prints the milliseconds since
// STARTUP_T0 (seconds since the epoch, as bash's $EPOCHREALTIME gives them just before
// the program was started) and ends the process at once. The same probe in both
// programs, so neither is timed differently from the other.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

double secondsNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class FirstFrameProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isVisible() && widget->window()->isVisible()) {
                m_seen = true;
                // Queued: runs once the whole window is painted and flushed to the screen.
                QMetaObject::invokeMethod(this, &FirstFrameProbe::report, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void report()
    {
        const char *start = std::getenv("STARTUP_T0");
        const double elapsed = start ? (secondsNow() - std::strtod(start, nullptr)) * 1000 : -1;
        std::printf("%.2f\n", elapsed);
        std::fflush(stdout);
        ::_exit(0);
    }

    bool m_seen = false;
};

void installProbe()
{
    // With STARTUP_PHASES set, also the time until the application object exists: what
    // the loader and static initialisation took, before any of the program's own work.
    if (std::getenv("STARTUP_PHASES")) {
        const char *start = std::getenv("STARTUP_T0");
        const double elapsed = start ? (secondsNow() - std::strtod(start, nullptr)) * 1000 : -1;
        std::fprintf(stderr, "application object after %.2f ms\n", elapsed);
    }
    qApp->installEventFilter(new FirstFrameProbe(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

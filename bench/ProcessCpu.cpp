// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessCpu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double cpuPercentOver(int seconds)
{
    QElapsedTimer clock;
    clock.start();
    const double before = cpuSeconds();
    while (clock.elapsed() < seconds * 1000) {
        QThread::msleep(100);
        // Also runs the notices posted meanwhile, so that the queue does not grow.
        QCoreApplication::processEvents();
    }
    return 100.0 * (cpuSeconds() - before) / (double(clock.nsecsElapsed()) / 1e9);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Times the copy routine of the Copy command on one file: bench_copy SOURCE DESTINATION.
// Prints the seconds the copy took, from the first open to the file in place (flushed).
#include "platform/errors/Exception.h"
#include "platform/files/FileOperations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: bench_copy SOURCE DESTINATION\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        if (!FileOperations::CopyFileInBlocks(arguments.at(1), arguments.at(2)))
            return 1;
    } catch (const Exception &error) {
        std::fprintf(stderr, "bench_copy: %s\n", error.what());
        return 1;
    }
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}

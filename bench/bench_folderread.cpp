// SPDX-License-Identifier: GPL-3.0-or-later
// Times the file list re-reading one folder until its rows are laid out and painted, the
// way a user waits for it after choosing a folder. Prints one time in milliseconds per run.
//
//   bench_folderread FOLDER [RUNS]

#include "platform/browsers/FileListBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_folderread FOLDER [RUNS]\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    const int runs = arguments.size() > 2 ? arguments.at(2).toInt() : 1;

    TFileListBox list;
    list.resize(203, 245);
    list.show();
    QCoreApplication::processEvents();
    // The first read brings the folder into the page cache, as the shell's first run does.
    list.setDirectory(folder);
    QCoreApplication::processEvents();

    QTextStream out(stdout);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        list.rereadFolder();
        list.repaintNow();
        QCoreApplication::processEvents();
        const qint64 nanoseconds = clock.nsecsElapsed();
        out << QString::number(double(nanoseconds) / 1e6, 'f', 2) << '\n';
    }
    out.flush();
    std::fprintf(stderr, "bench_folderread: %d files listed\n", list.Count());
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the main window in FOLDER as the program does, plays FILE, waits until MARKER
// exists (the test's file system says the player's read is blocked), then chooses
// File > Exit. The process must end although that read never returns: the test that runs
// it waits for its end.
//
//   stalled_exit_driver FOLDER FILE MARKER
#include "app/mainform/MainForm.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/Application.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER FILE MARKER\n", argv[0]);
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    const QString file = QFile::decodeName(argv[2]);
    const QString marker = QFile::decodeName(argv[3]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    TApplication::initializeLook();
    TApplication::setTitle(QStringLiteral("Tunewren"));
    QDir::setCurrent(folder);

    TMainForm mainForm;
    TApplication::setMainForm(&mainForm);
    mainForm.show();
    mainForm.FileListBox1->selectName(file);
    mainForm.FileListBox1Click(mainForm.FileListBox1);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &mainForm, [&] {
        if (!QFile::exists(marker))
            return;
        poll.stop();
        std::fprintf(stdout, "exiting\n");
        std::fflush(stdout);
        mainForm.Exit1->trigger();
    });
    poll.start(10);
    return app.exec();
}

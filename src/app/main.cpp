// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/ProgramIdentity.h"
#include "app/mainform/MainForm.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/Application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Read before Qt starts, so that --help and a wrong argument need no display.
    CommandLine command = CommandLine::parse(argc, argv);
    if (command.action() != CommandLine::Action::Start || !command.enterStartFolder())
        return command.answer();

    // Qt sees only the program's name: every argument is ours, even one that looks like
    // one of Qt's options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ProgramIdentity::apply();
    TApplication::initializeLook();
    TApplication::setTitle(QStringLiteral("Tunewren"));

    TMainForm mainForm;
    TApplication::setMainForm(&mainForm);
    command.selectStartFile(mainForm.FileListBox1);
    mainForm.show();
    return app.exec();
}

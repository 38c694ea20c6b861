// SPDX-License-Identifier: GPL-3.0-or-later
// Takes a picture of the main window and of each window the program opens, for the README.
// Run under an X server (scripts/screenshots.sh uses xvfb-run):
//   tunewren-screenshots <output folder>
#include "SampleFolder.h"
#include "WindowCamera.h"

#include "app/mainform/MainForm.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/forms/Application.h"
#include "platform/forms/EventGuard.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <functional>

namespace {

struct ModalShot {
    const char *name;
    void (TMainForm::*handler)(QObject *);
};

// Each window is opened through the command that opens it in the program. A command
// whose window is not written yet opens nothing and is reported as skipped; adding a
// window to the program needs no change here unless it gets a command of its own.
const ModalShot modalShots[] = {
    { "help", &TMainForm::Index1Click },
    { "about", &TMainForm::About1Click },
    { "options", &TMainForm::Options1Click },
    { "rename", &TMainForm::SBRenameClick },
    { "move", &TMainForm::SBMoveClick },
    { "copy", &TMainForm::SBCopyClick },
    { "delete", &TMainForm::SBDeleteClick },
};

} // namespace

int main(int argc, char *argv[])
{
    SampleFolder samples;
    QApplication app(argc, argv);
    TApplication::initializeLook();
    TApplication::setTitle(QStringLiteral("Tunewren"));
    if (!samples.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder\n");
        return 1;
    }
    const QString output
        = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"))
              .absolutePath();
    QDir::setCurrent(samples.path());

    TMainForm form;
    TApplication::setMainForm(&form);
    form.show();
    WindowCamera camera(output);
    WindowCamera::waitUntil([&] { return form.isVisible(); }, 5000);

    // A file playing, so that the percent bar has something to show.
    form.FileListBox1->setItemIndex(0);
    guarded([&] { form.FileListBox1Click(form.FileListBox1); });
    WindowCamera::waitUntil([&] { return form.ProgressBar1->Percent() >= 40; }, 5000);
    bool ok = camera.shoot(&form, QStringLiteral("main-window"));

    for (const ModalShot &shot : modalShots) {
        // Every command acts on the selected file, and a file command may have re-read
        // the list; select the first file again before each.
        form.FileListBox1->setItemIndex(0);
        camera.shootModal(
            QString::fromLatin1(shot.name), [&] { guarded([&] { (form.*shot.handler)(&form); }); });
    }
    form.HaltPlayback();
    return ok ? 0 : 1;
}

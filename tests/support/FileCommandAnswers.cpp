// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileCommandAnswers.h"

#include "commands/Copyform.h"
#include "commands/Rename.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/forms/BitBtn.h"

#include <QLineEdit>

// Answers that work the dialogs through their own controls and end with a click on BitBtn1. Each
// captures its text by value, because it runs only later, when the window has opened. Queue it in
// the order the dialogs appear: the cast expects a TMoveForm here and a TRenameForm in renameTo().
ModalAnswerer::Answer chooseFolder(const QString &folder)
{
    return [folder](QWidget *modal) {
        auto *form = qobject_cast<TMoveForm *>(modal);
        form->DirectoryListBox1->setDirectory(folder);
        form->BitBtn1->click();
    };
}

ModalAnswerer::Answer renameTo(const QString &name)
{
    return [name](QWidget *modal) {
        auto *form = qobject_cast<TRenameForm *>(modal);
        form->ToName->setText(name);
        form->BitBtn1->click();
    };
}

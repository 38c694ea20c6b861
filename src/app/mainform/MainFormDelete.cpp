// SPDX-License-Identifier: GPL-3.0-or-later
// The Delete command of the main window.
#include "app/mainform/MainForm.h"

#include "commands/PathParts.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/FileOperations.h"
#include "platform/forms/MessageDialog.h"
#include "platform/names/NativeName.h"

void TMainForm::SBDeleteClick(QObject *)
{
    const QString path = selectedFileOrSay(QStringLiteral("Nothing to delete!"));
    if (path.isEmpty())
        return;
    // The player must let go of the file before it goes.
    HaltPlayback();
    const QString question = QStringLiteral("Delete ")
        + NativeName::forDisplay(PathParts::split(path).name) + QLatin1Char('?');
    if (MessageDlg(question, mtConfirmation) == mrYes) {
        const int index = FileListBox1->ItemIndex();
        const int top = FileListBox1->TopIndex();
        FileOperations::DeleteFile(path);
        FileListBox1->rereadFolder();
        // The item that followed the deleted one now stands at its index; past the
        // end, the new last item (none in an emptied list).
        FileListBox1->setItemIndex(index >= FileListBox1->Count() ? index - 1 : index);
        FileListBox1->setTopIndex(top);
    }
    FileListBox1->repaintNow();
}

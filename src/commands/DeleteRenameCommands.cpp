// The Delete and Rename commands of the main window.
#include "app/MainForm.h"

#include "commands/PathParts.h"
#include "commands/Rename.h"
#include "platform/FileListBox.h"
#include "platform/FileOperations.h"
#include "platform/MessageDialog.h"

#include <QLineEdit>

void TMainForm::SBDeleteClick(QObject *)
{
    const QString path = FileListBox1->FileName();
    if (path.isEmpty()) {
        MessageDlg(QStringLiteral("Nothing to delete!"), mtInformation);
    } else {
        // The player must let go of the file before it goes.
        HaltPlayback();
        const QString question = QStringLiteral("Delete ") + PathParts::split(path).name
            + QLatin1Char('?');
        if (MessageDlg(question, mtConfirmation) == mrYes) {
            const int index = FileListBox1->ItemIndex();
            const int top = FileListBox1->TopIndex();
            FileOperations::DeleteFile(path);
            FileListBox1->Update();
            // The item that followed the deleted one now stands at its index; past the
            // end, the new last item (none in an emptied list).
            FileListBox1->setItemIndex(index >= FileListBox1->Count() ? index - 1 : index);
            FileListBox1->setTopIndex(top);
        }
    }
    FileListBox1->Repaint();
}

void TMainForm::SBRenameClick(QObject *)
{
    const QString path = FileListBox1->FileName();
    if (path.isEmpty()) {
        MessageDlg(QStringLiteral("Nothing to rename!"), mtInformation);
        FileListBox1->Repaint();
        return;
    }
    HaltPlayback();
    const PathParts parts = PathParts::split(path);
    int top;
    int index;
    {
        TRenameForm RenameForm(this);
        RenameForm.FromName->setText(parts.name);
        RenameForm.ToName->setText(parts.name);
        RenameForm.ShowModal();
        top = FileListBox1->TopIndex();
        index = FileListBox1->ItemIndex();
        // The new name is taken exactly as typed: the system's refusal is the only test.
        if (RenameForm.ModalResult() == mrOk
            && !FileOperations::MoveFile(path, parts.folder + RenameForm.ToName->text()))
            MessageDlg(QStringLiteral("Couldn't rename file."), mtError);
    }
    FileListBox1->Update();
    // The same place in the list, not the renamed file, which may have moved or left it.
    FileListBox1->setTopIndex(top);
    FileListBox1->setItemIndex(index);
    FileListBox1->SetFocus();
    FileListBox1->Repaint();
}

// The Move and Copy commands of the main window.
#include "app/MainForm.h"

#include "commands/Copyform.h"
#include "commands/PathParts.h"
#include "platform/DirectoryListBox.h"
#include "platform/FileListBox.h"
#include "platform/FileOperations.h"
#include "platform/MessageDialog.h"

// Sends the file selected in the list to a folder chosen in a TMoveForm, which both commands
// share. With nothing selected, each command shows a message and returns. Otherwise playback is
// halted before the dialog opens, so it stays stopped even after Cancel. The move checks the
// result of MoveFile and then updates the list, whatever the outcome; the copy leaves the list's
// contents alone and only repaints it.
void TMainForm::SBMoveClick(QObject *)
{
    const QString path = FileListBox1->FileName();
    if (path.isEmpty()) {
        MessageDlg(QStringLiteral("Nothing to move!"), mtInformation);
        FileListBox1->Repaint();
        return;
    }
    HaltPlayback();
    const PathParts parts = PathParts::split(path);
    int top;
    {
        TMoveForm MoveForm(this);
        top = FileListBox1->TopIndex();
        if (MoveForm.ShowModal() == mrOk) {
            QString folder = MoveForm.DirectoryListBox1->Directory();
            // "/music" gains its slash and gives "/music/a.wav"; the root "/" already ends in one
            // and must not get a second.
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            if (!FileOperations::MoveFile(parts.folder + parts.name, folder + parts.name))
                MessageDlg(QStringLiteral("Couldn't move file!"), mtError);
        }
    }
    // Also brings the current folder back to the one the main window lists.
    FileListBox1->Update();
    FileListBox1->setTopIndex(top);
    FileListBox1->Repaint();
}

void TMainForm::SBCopyClick(QObject *)
{
    const QString source = FileListBox1->FileName();
    if (source.isEmpty()) {
        MessageDlg(QStringLiteral("Nothing to copy!"), mtInformation);
        FileListBox1->Repaint();
        return;
    }
    HaltPlayback();
    {
        // Released on every way out, an I/O error of the copy included.
        TMoveForm MoveForm(this);
        // More than a caption: the form's OK handler compares the title with "Copy" to choose
        // between "copied" and "moved" in its message.
        MoveForm.setWindowTitle(QStringLiteral("Copy"));
        if (MoveForm.ShowModal() == mrOk) {
            QString folder = MoveForm.DirectoryListBox1->Directory();
            // The root "/" becomes empty here, and the slash added below turns it into "/a.wav".
            if (folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            const QString destination
                = folder + QLatin1Char('/') + PathParts::split(source).name;
            FileOperations::CopyFileInBlocks(source, destination);
        }
    }
    FileListBox1->Repaint();
}

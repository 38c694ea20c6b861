// SPDX-License-Identifier: GPL-3.0-or-later
// The Rename, Move and Copy commands of the main window.
#include "app/mainform/MainForm.h"

#include "commands/BackgroundTransfer.h"
#include "commands/Copyform.h"
#include "commands/PathParts.h"
#include "commands/Rename.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/CopyProgress.h"
#include "platform/files/FileOperations.h"
#include "platform/forms/MessageDialog.h"
#include "platform/names/NativeName.h"

#include <QLineEdit>

namespace {

/// Copies @p source into @p folder (no closing "/"), asking before it replaces a file there.
void copyInto(QWidget *owner, const QString &source, const QString &folder)
{
    const QString name = PathParts::split(source).name;
    const QString destination = folder + QLatin1Char('/') + name;
    // A file of that name may be a different recording: it goes only when the user says so,
    // and one that turns up while the copy runs is never replaced.
    FileOperations::Existing existing = FileOperations::KeepExisting;
    if (FileOperations::WouldReplace(source, destination)) {
        const QString question
            = QStringLiteral("Replace %1 in %2?")
                  .arg(NativeName::forDisplay(name),
                      NativeName::forDisplay(folder.isEmpty() ? QStringLiteral("/") : folder));
        if (MessageDlg(question, mtConfirmation) != mrYes)
            return;
        existing = FileOperations::ReplaceExisting;
    }
    BackgroundTransfer::run(
        owner, QStringLiteral("Copy"), NativeName::forDisplay(name), [&](CopyProgress &progress) {
            (void)FileOperations::CopyFileInBlocks(source, destination, existing, &progress);
        });
}

} // namespace

QString TMainForm::selectedFileOrSay(const QString &nothingSelected)
{
    const QString path = FileListBox1->FileName();
    if (path.isEmpty()) {
        MessageDlg(nothingSelected, mtInformation);
        FileListBox1->repaintNow();
    }
    return path;
}

void TMainForm::SBRenameClick(QObject *)
{
    const QString path = selectedFileOrSay(QStringLiteral("Nothing to rename!"));
    if (path.isEmpty())
        return;
    HaltPlayback();
    const PathParts parts = PathParts::split(path);
    int top;
    int index;
    {
        TRenameForm RenameForm(this);
        const QString shown = NativeName::forDisplay(parts.name);
        RenameForm.FromName->setText(shown);
        RenameForm.ToName->setText(shown);
        RenameForm.ShowModal();
        top = FileListBox1->TopIndex();
        index = FileListBox1->ItemIndex();
        // The new name is taken exactly as typed: the system's refusal is the only test. An
        // untouched name stands for the file's own bytes, which the shown text may not hold.
        const QString typed = RenameForm.ToName->text();
        const QString newName = typed == shown ? parts.name : typed;
        if (RenameForm.ModalResult() == mrOk
            && !FileOperations::MoveFile(path, parts.folder + newName))
            MessageDlg(QStringLiteral("Couldn't rename file."), mtError);
    }
    FileListBox1->rereadFolder();
    // The same place in the list, not the renamed file, which may have moved or left it.
    FileListBox1->setTopIndex(top);
    FileListBox1->setItemIndex(index);
    FileListBox1->takeFocus();
    FileListBox1->repaintNow();
}

void TMainForm::SBMoveClick(QObject *)
{
    const QString path = selectedFileOrSay(QStringLiteral("Nothing to move!"));
    if (path.isEmpty())
        return;
    HaltPlayback();
    const PathParts parts = PathParts::split(path);
    int top;
    {
        TMoveForm MoveForm(this);
        top = FileListBox1->TopIndex();
        if (MoveForm.ShowModal() == mrOk) {
            QString folder = MoveForm.DirectoryListBox1->Directory();
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            // A move to another volume copies the bytes, which may take a while.
            bool moved = false;
            const bool cancelled = BackgroundTransfer::run(this, QStringLiteral("Move"),
                NativeName::forDisplay(parts.name), [&](CopyProgress &progress) {
                    moved = FileOperations::MoveFile(
                        parts.folder + parts.name, folder + parts.name, &progress);
                });
            if (!moved && !cancelled)
                MessageDlg(QStringLiteral("Couldn't move file!"), mtError);
        }
    }
    // Also brings the current folder back to the one the main window lists.
    FileListBox1->rereadFolder();
    FileListBox1->setTopIndex(top);
    FileListBox1->repaintNow();
}

void TMainForm::SBCopyClick(QObject *)
{
    const QString source = selectedFileOrSay(QStringLiteral("Nothing to copy!"));
    if (source.isEmpty())
        return;
    HaltPlayback();
    {
        // Released on every way out, an I/O error of the copy included.
        TMoveForm MoveForm(this);
        MoveForm.setWindowTitle(QStringLiteral("Copy"));
        if (MoveForm.ShowModal() == mrOk) {
            QString folder = MoveForm.DirectoryListBox1->Directory();
            if (folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            copyInto(this, source, folder);
        }
    }
    FileListBox1->repaintNow();
}

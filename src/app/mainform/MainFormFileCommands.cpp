// SPDX-License-Identifier: GPL-3.0-or-later
// The Rename, Move and Copy commands of the main window.
#include "app/mainform/MainForm.h"

#include "commands/BackgroundTransfer.h"
#include "commands/ChosenFile.h"
#include "commands/Copyform.h"
#include "commands/PathParts.h"
#include "commands/Rename.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/CopyProgress.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/FileOperations.h"
#include "platform/files/PathKind.h"
#include "platform/forms/MessageDialog.h"
#include "platform/names/NativeName.h"

#include <QLineEdit>

namespace {

QString shownFolder(const QString &folder)
{
    return NativeName::forDisplay(folder.isEmpty() ? QStringLiteral("/") : folder);
}

/// Copies @p source into @p folder (no closing "/"), asking before it replaces a file
/// there. Returns whether the folder's list may be out of date.
bool copyInto(QWidget *owner, const ChosenFile &source, const QString &folder)
{
    const QString name = source.name();
    const QString destination = folder + QLatin1Char('/') + name;
    // A folder is never replaced by a file: asking would only lead to a refusal.
    if (PathKind::isFolder(destination)) {
        MessageDlg(QStringLiteral("There is a folder named %1 in %2; the file was not copied.")
                       .arg(NativeName::forDisplay(name), shownFolder(folder)),
            mtError);
        return false;
    }
    // A file of that name may be a different recording: it goes only when the user says so,
    // and one that turns up while the question is open or the copy runs is never replaced.
    FileIdentity replaced;
    if (FileOperations::WouldReplace(source.path, destination)) {
        replaced = FileIdentity::of(destination);
        const QString question = QStringLiteral("Replace %1 in %2?")
                                     .arg(NativeName::forDisplay(name), shownFolder(folder));
        if (MessageDlg(question, mtConfirmation) != mrYes)
            return false;
    }
    FileOperations::Outcome outcome = FileOperations::Failed;
    BackgroundTransfer::run(
        owner, QStringLiteral("Copy"), NativeName::forDisplay(name), [&](CopyProgress &progress) {
            outcome = FileOperations::CopyConfirmed(
                source.path, source.identity, destination, replaced, &progress);
        });
    if (outcome == FileOperations::SourceChanged) {
        source.sayChanged(QStringLiteral("copied"));
        return true;
    }
    if (outcome == FileOperations::ReplacedChanged) {
        MessageDlg(QStringLiteral("%1 in %2 was changed by another program while you were "
                                  "deciding; it was not replaced.")
                       .arg(NativeName::forDisplay(name), shownFolder(folder)),
            mtInformation);
        return false;
    }
    return false;
}

/// Renames or moves @p file to @p target on a thread of its own (a target on another volume
/// means copying), and says how it went unless it went well.
void moveConfirmed(QWidget *owner, const QString &caption, const ChosenFile &file,
    const QString &target, const QString &done, const QString &failed)
{
    FileOperations::Outcome outcome = FileOperations::Failed;
    const bool cancelled
        = BackgroundTransfer::run(owner, caption, file.shownName(), [&](CopyProgress &progress) {
              outcome = FileOperations::MoveConfirmed(file.path, file.identity, target, &progress);
          });
    if (outcome == FileOperations::SourceChanged)
        file.sayChanged(done);
    else if (outcome != FileOperations::Done && outcome != FileOperations::Cancelled && !cancelled)
        MessageDlg(failed, mtError);
}

} // namespace

std::optional<ChosenFile> TMainForm::chooseSelectedFile(const QString &nothingSelected)
{
    const QString path = FileListBox1->FileName();
    if (path.isEmpty()) {
        MessageDlg(nothingSelected, mtInformation);
        FileListBox1->repaintNow();
        return std::nullopt;
    }
    // Halted before anything is asked: nothing plays while the user decides what becomes of
    // the file, nor afterwards. The player's Close does not wait for a read under way, and
    // no command needs it to: the system renames and removes a file that is still open.
    HaltPlayback();
    // The file the user decides on: only it is acted on, whatever takes its name meanwhile.
    return ChosenFile::at(path);
}

void TMainForm::SBRenameClick(QObject *)
{
    const std::optional<ChosenFile> chosen
        = chooseSelectedFile(QStringLiteral("Nothing to rename!"));
    if (!chosen)
        return;
    const PathParts parts = PathParts::split(chosen->path);
    int top;
    int index;
    bool accepted;
    QString newName;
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
        newName = typed == shown ? parts.name : typed;
        accepted = RenameForm.ModalResult() == mrOk;
    }
    // A new name may lead to a folder on another volume, which means copying the bytes.
    if (accepted)
        moveConfirmed(this, QStringLiteral("Rename"), *chosen, parts.folder + newName,
            QStringLiteral("renamed"), QStringLiteral("Couldn't rename file."));
    FileListBox1->rereadFolder();
    // The same place in the list, not the renamed file, which may have moved or left it.
    FileListBox1->setTopIndex(top);
    FileListBox1->setItemIndex(index);
    FileListBox1->takeFocus();
    FileListBox1->repaintNow();
}

void TMainForm::SBMoveClick(QObject *)
{
    const std::optional<ChosenFile> chosen = chooseSelectedFile(QStringLiteral("Nothing to move!"));
    if (!chosen)
        return;
    const QString name = chosen->name();
    int top;
    {
        TMoveForm MoveForm(this);
        top = FileListBox1->TopIndex();
        if (MoveForm.ShowModal() == mrOk) {
            QString folder = MoveForm.DirectoryListBox1->Directory();
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            // A move to another volume copies the bytes, which may take a while.
            moveConfirmed(this, QStringLiteral("Move"), *chosen, folder + name,
                QStringLiteral("moved"), QStringLiteral("Couldn't move file!"));
        }
    }
    // Also brings the current folder back to the one the main window lists.
    FileListBox1->rereadFolder();
    FileListBox1->setTopIndex(top);
    FileListBox1->repaintNow();
}

void TMainForm::SBCopyClick(QObject *)
{
    const std::optional<ChosenFile> chosen = chooseSelectedFile(QStringLiteral("Nothing to copy!"));
    if (!chosen)
        return;
    bool outOfDate = false;
    {
        // Released on every way out, an I/O error of the copy included.
        TMoveForm MoveForm(this);
        MoveForm.setWindowTitle(QStringLiteral("Copy"));
        if (MoveForm.ShowModal() == mrOk) {
            QString folder = MoveForm.DirectoryListBox1->Directory();
            if (folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            outOfDate = copyInto(this, *chosen, folder);
        }
    }
    if (outOfDate)
        FileListBox1->rereadFolder();
    FileListBox1->repaintNow();
}

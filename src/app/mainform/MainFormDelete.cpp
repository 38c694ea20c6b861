// SPDX-License-Identifier: GPL-3.0-or-later
// The Delete command of the main window: to the Trash, for good, and back again.
#include "app/mainform/MainForm.h"

#include "commands/BackgroundTransfer.h"
#include "commands/ChosenFile.h"
#include "commands/PathParts.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/Trash.h"
#include "platform/forms/MessageDialog.h"
#include "platform/names/NativeName.h"

#include <QApplication>

#include <functional>
#include <utility>

namespace {

QString shownName(const QString &path)
{
    return NativeName::forDisplay(PathParts::split(path).name);
}

/// Runs @p step, a move of @p chosen to the Trash or its delete for good, on the transfer
/// thread and gives its outcome: a share that stops answering then holds up that thread,
/// not the window, which shows the progress window after half a second. Its Cancel cannot
/// call back a step the system is taking already; @p cancelled says whether it was pressed.
Trash::Outcome onTransferThread(QWidget *owner, const ChosenFile &chosen,
    const std::function<Trash::Outcome()> &step, bool *cancelled = nullptr)
{
    Trash::Outcome outcome = Trash::Changed;
    const bool pressed = BackgroundTransfer::run(owner, QStringLiteral("Delete"),
        chosen.shownName(), [&](CopyProgress &) { outcome = step(); });
    if (cancelled)
        *cancelled = pressed;
    return outcome;
}

} // namespace

void TMainForm::SBDeleteClick(QObject *)
{
    const std::optional<ChosenFile> chosen
        = chooseSelectedFile(QStringLiteral("Nothing to delete!"));
    if (!chosen)
        return;
    askAndDelete(*chosen, QStringLiteral("Delete ") + chosen->shownName() + QLatin1Char('?'), true);
}

void TMainForm::DeletePermanentlyClick(QObject *)
{
    const std::optional<ChosenFile> chosen
        = chooseSelectedFile(QStringLiteral("Nothing to delete!"));
    if (!chosen)
        return;
    askAndDelete(*chosen, QStringLiteral("Delete %1 permanently?").arg(chosen->shownName()), false);
}

void TMainForm::askAndDelete(const ChosenFile &chosen, const QString &question, bool toTrash)
{
    // While the question is open another program may put another file under the name; the
    // identity taken before it is what goes, or nothing.
    if (MessageDlg(question, mtConfirmation) == mrYes)
        deleteConfirmed(chosen, toTrash);
    FileListBox1->repaintNow();
}

void TMainForm::deleteConfirmed(const ChosenFile &chosen, bool toTrash)
{
    const int index = FileListBox1->ItemIndex();
    const int top = FileListBox1->TopIndex();
    const auto deleteForGood = [&] { return Trash::deleteForGood(chosen.path, chosen.identity); };
    Trash::Outcome outcome;
    if (toTrash) {
        TrashedFile trashed;
        bool cancelled = false;
        outcome = onTransferThread(
            this, chosen,
            [&] { return Trash::moveToTrash(chosen.path, chosen.identity, &trashed); }, &cancelled);
        if (outcome == Trash::Done)
            m_lastTrashed = trashed;
        if (outcome == Trash::Unavailable) {
            // Nothing was touched: a Cancel meanwhile ends the command here.
            if (cancelled)
                return;
            const QString question
                = QStringLiteral("%1 cannot be moved to the Trash on this volume. Delete it "
                                 "permanently?")
                      .arg(chosen.shownName());
            if (MessageDlg(question, mtConfirmation) != mrYes)
                return;
            outcome = onTransferThread(this, chosen, deleteForGood);
        }
    } else {
        outcome = onTransferThread(this, chosen, deleteForGood);
    }
    if (outcome == Trash::Changed) {
        chosen.sayChanged(QStringLiteral("deleted"));
        FileListBox1->rereadKeepingSelection();
        return;
    }
    FileListBox1->rereadFolder();
    // The item that followed the deleted one now stands at its index; past the end, the
    // new last item (none in an emptied list).
    FileListBox1->setItemIndex(index >= FileListBox1->Count() ? index - 1 : index);
    FileListBox1->setTopIndex(top);
}

void TMainForm::UndoDeleteClick(QObject *)
{
    if (!m_lastTrashed) {
        // Nothing to undo: as an editor's Undo does then, a beep and no window.
        QApplication::beep();
        return;
    }
    // Taken out first: a file that cannot come back for good (the Trash emptied meanwhile)
    // is not offered again.
    const TrashedFile trashed = *std::exchange(m_lastTrashed, std::nullopt);
    const PathParts parts = PathParts::split(trashed.originalPath);
    if (Trash::putBack(trashed) == Trash::NameTaken) {
        // Another file took the name meanwhile: once it is moved away, Ctrl+Z can try again.
        m_lastTrashed = trashed;
        QString folder = parts.folder;
        if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        MessageDlg(QStringLiteral("%1 cannot be put back: %2 already has a file of that name; it "
                                  "stays in the Trash.")
                       .arg(shownName(trashed.originalPath), NativeName::forDisplay(folder)),
            mtError);
        return;
    }
    QString shownFolder = FileListBox1->Directory();
    if (!shownFolder.endsWith(QLatin1Char('/')))
        shownFolder += QLatin1Char('/');
    if (shownFolder != parts.folder) {
        FileListBox1->repaintNow();
        return;
    }
    FileListBox1->rereadFolder();
    FileListBox1->selectName(parts.name);
    FileListBox1->repaintNow();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The Delete command of the main window: to the Trash, for good, and back again.
#include "app/mainform/MainForm.h"

#include "commands/PathParts.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/Trash.h"
#include "platform/forms/MessageDialog.h"
#include "platform/names/NativeName.h"

#include <QApplication>

#include <utility>

namespace {

QString shownName(const QString &path)
{
    return NativeName::forDisplay(PathParts::split(path).name);
}

} // namespace

void TMainForm::SBDeleteClick(QObject *)
{
    const QString path = selectedFileOrSay(QStringLiteral("Nothing to delete!"));
    if (path.isEmpty())
        return;
    askAndDelete(path, QStringLiteral("Delete ") + shownName(path) + QLatin1Char('?'), true);
}

void TMainForm::DeletePermanentlyClick(QObject *)
{
    const QString path = selectedFileOrSay(QStringLiteral("Nothing to delete!"));
    if (path.isEmpty())
        return;
    askAndDelete(path, QStringLiteral("Delete %1 permanently?").arg(shownName(path)), false);
}

void TMainForm::askAndDelete(const QString &path, const QString &question, bool toTrash)
{
    // The player must let go of the file before it goes.
    HaltPlayback();
    // The file the user is asked about: while the question is open another program may put
    // another file under its name, and that one must not be what goes.
    const FileIdentity confirmed = FileIdentity::of(path);
    if (MessageDlg(question, mtConfirmation) == mrYes)
        deleteConfirmed(path, confirmed, toTrash);
    FileListBox1->repaintNow();
}

void TMainForm::deleteConfirmed(const QString &path, const FileIdentity &confirmed, bool toTrash)
{
    const int index = FileListBox1->ItemIndex();
    const int top = FileListBox1->TopIndex();
    Trash::Outcome outcome;
    if (toTrash) {
        TrashedFile trashed;
        outcome = Trash::moveToTrash(path, confirmed, &trashed);
        if (outcome == Trash::Done)
            m_lastTrashed = trashed;
        if (outcome == Trash::Unavailable) {
            const QString question
                = QStringLiteral("%1 cannot be moved to the Trash on this volume. Delete it "
                                 "permanently?")
                      .arg(shownName(path));
            if (MessageDlg(question, mtConfirmation) != mrYes)
                return;
            outcome = Trash::deleteForGood(path, confirmed);
        }
    } else {
        outcome = Trash::deleteForGood(path, confirmed);
    }
    if (outcome == Trash::Changed) {
        MessageDlg(QStringLiteral("%1 was changed by another program while you were deciding; it "
                                  "was not deleted.")
                       .arg(shownName(path)),
            mtInformation);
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

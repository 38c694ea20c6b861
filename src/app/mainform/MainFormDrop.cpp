// SPDX-License-Identifier: GPL-3.0-or-later
// Drops on the main window: one folder goes there, one WAV file goes to its folder and is
// selected. Nothing else is taken, and nothing here touches playback.
#include "app/mainform/MainForm.h"

#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileDragData.h"
#include "platform/browsers/FileListBox.h"
#include "platform/errors/EInOutError.h"
#include "platform/files/FileMask.h"
#include "platform/files/FolderPath.h"
#include "platform/files/PathKind.h"
#include "platform/forms/EventGuard.h"
#include "platform/names/NativeName.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <optional>

namespace {

/// Where a drop leads: a folder, and the file to select there (empty for a folder).
struct DropPlace {
    QString folder;
    QString file;
};

/// The one path a drag carries; empty for several, for none and for anything not local.
QString singlePathOf(const QMimeData *data)
{
    const QList<QString> paths = pathsFromDropData(data);
    return paths.size() == 1 ? paths.first() : QString();
}

/// The path of the drag under way, read once as it enters. Its data comes from the other
/// program, may hold a million lines, and stays the same while the drag goes on, yet a
/// move event comes with every move of the mouse.
struct DragPath {
    QPointer<const QMimeData> data; // let go of when the drag's data is deleted
    QString path;
};

DragPath &currentDrag()
{
    static DragPath drag;
    return drag;
}

/// singlePathOf() the drag's @p data, read again only when a new drag has entered.
QString dragPathOf(const QMimeData *data, bool entering)
{
    DragPath &drag = currentDrag();
    if (entering || !data || drag.data != data) {
        drag.data = data;
        drag.path = singlePathOf(data);
    }
    return drag.path;
}

/// Where @p path leads when it is a folder or a regular file the list's @p mask shows;
/// nothing otherwise. A path the system will not look at leaves its errno in @p error.
std::optional<DropPlace> placeOf(const QString &path, const QString &mask, int &error)
{
    error = 0;
    if (path.isEmpty())
        return std::nullopt;
    const QString absolute = FolderPath::absolute(path);
    const PathKind found = PathKind::of(absolute);
    error = found.error;
    if (error != 0)
        return std::nullopt;
    if (found.kind == PathKind::Folder)
        return DropPlace { absolute, QString() };
    const qsizetype slash = absolute.lastIndexOf(u'/');
    const QString name = absolute.mid(slash + 1);
    const QByteArray nameBytes = NativeName::toNative(name);
    if (found.kind != PathKind::RegularFile
        || !FileMask(mask).matches(nameBytes.constData(), nameBytes.size()))
        return std::nullopt;
    return DropPlace { slash == 0 ? QStringLiteral("/") : absolute.left(slash), name };
}

/// The action a drop is taken with. Never a move: the other program would then delete
/// the file it handed over, while the window only went to look at it.
Qt::DropAction harmlessAction(Qt::DropActions possible)
{
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // A new drag may come with the very data object of the last one, refilled.
    dragPathOf(event->mimeData(), true);
    answerDrag(event);
}

void TMainForm::dragMoveEvent(QDragMoveEvent *event)
{
    answerDrag(event);
}

void TMainForm::answerDrag(QDragMoveEvent *event)
{
    const Qt::DropAction action = harmlessAction(event->possibleActions());
    int error = 0;
    // A file dragged out of our own list would only lead back to where the window is.
    if (event->source() || action == Qt::IgnoreAction
        || !placeOf(dragPathOf(event->mimeData(), false), FileListBox1->fileMask(), error)) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    event->ignore();
    const Qt::DropAction action = harmlessAction(event->possibleActions());
    const QString path = dragPathOf(event->mimeData(), false);
    currentDrag() = {};
    if (event->source() || action == Qt::IgnoreAction || path.isEmpty())
        return;
    std::exception_ptr refusal;
    try {
        if (!goToDropped(path))
            return;
        event->setDropAction(action);
        event->accept();
    } catch (...) {
        refusal = std::current_exception();
    }
    // The other program waits for the drop to end; the error box comes after it.
    if (refusal)
        QTimer::singleShot(
            0, this, [refusal] { guarded([&] { std::rethrow_exception(refusal); }); });
}

bool TMainForm::goToDropped(const QString &path)
{
    int error = 0;
    const std::optional<DropPlace> place = placeOf(path, FileListBox1->fileMask(), error);
    // Gone or closed since the drag came in: the user hears why, as for any folder.
    if (error != 0)
        throw EInOutError::fromErrno(error, path);
    if (!place)
        return false;
    // The volume selector follows the folder list, as when the folder is chosen there.
    DirectoryListBox1->setDirectory(place->folder);
    if (!place->file.isEmpty())
        selectDroppedFile(place->file);
    return true;
}

void TMainForm::selectDroppedFile(const QString &name)
{
    // Written after the list last read its folder.
    if (!FileListBox1->selectName(name)) {
        FileListBox1->rereadFolder();
        FileListBox1->selectName(name);
    }
}

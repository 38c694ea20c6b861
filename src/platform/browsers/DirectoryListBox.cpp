// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/DirectoryListBox.h"

#include "platform/browsers/FileListBox.h"
#include "platform/browsers/FolderListDelegate.h"
#include "platform/browsers/FolderWatch.h"
#include "platform/errors/EInOutError.h"
#include "platform/files/CurrentFolder.h"
#include "platform/files/FolderPath.h"
#include "platform/files/FolderReader.h"
#include "platform/files/PathKind.h"
#include "platform/forms/EventGuard.h"
#include "platform/names/NativeName.h"
#include "platform/pictures/Pictures.h"
#include "platform/volumes/MountTable.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScrollBar>

#include <utility>

namespace {

const QString kOpenPicture = QStringLiteral("folder-open");
const QString kCurrentPicture = QStringLiteral("folder-current");
const QString kClosedPicture = QStringLiteral("folder-closed");

/// The folder that holds @p folder; the root for the root itself.
QString parentOf(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new FolderListDelegate(this));
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem *) { openHighlightedLine(); });
}

QString TDirectoryListBox::Directory() const
{
    return m_directory;
}

void TDirectoryListBox::setDirectory(const QString &folder)
{
    const QString target = FolderPath::absolute(folder);
    if (target == m_directory)
        return;
    const CurrentFolder previous = CurrentFolder::read();
    FolderPath::makeCurrent(target);
    try {
        const std::vector<QString> subFolders = FolderReader::subFolders(target);
        if (m_fileList)
            m_fileList->setDirectory(target);
        showLines(target, subFolders);
    } catch (...) {
        // Both lists stay where they were, so the current folder goes back too.
        if (!previous.path.isEmpty())
            CurrentFolder::set(previous.path);
        throw;
    }
    m_directory = target;
    if (m_watch) {
        // Both lists have just been read: what happened in the old folder no longer shows.
        m_watch->forgetPending();
        watchShownFolders();
    }
    Q_EMIT Change();
}

void TDirectoryListBox::setFileList(TFileListBox *fileList)
{
    m_fileList = fileList;
    if (m_fileList && !m_directory.isEmpty())
        m_fileList->setDirectory(m_directory);
}

void TDirectoryListBox::OpenLine(int row)
{
    const QListWidgetItem *line = item(row);
    if (!line)
        return;
    setDirectory(line->data(FolderListDelegate::PathRole).toString());
}

void TDirectoryListBox::followChanges(bool on)
{
    if (on == (m_watch != nullptr))
        return;
    if (!on) {
        delete std::exchange(m_watch, nullptr);
        return;
    }
    m_watch = new FolderWatch(this);
    m_watch->setHold([this] { return changesMustWait(); });
    connect(m_watch, &FolderWatch::changed, this, &TDirectoryListBox::refreshKeepingState);
    watchShownFolders();
}

void TDirectoryListBox::refreshKeepingState()
{
    if (m_directory.isEmpty())
        return;
    guarded([this] {
        try {
            if (PathKind::isFolder(m_directory))
                rereadKeepingState();
            else
                openNearestExistingAbove();
        } catch (const EInOutError &) {
            // Closed to us, or changed again while it was read: the lists stay as they were
            // until the next change, and a command on a file that went tells the user so.
        }
    });
    if (m_watch)
        watchShownFolders();
    Q_EMIT refreshed();
}

void TDirectoryListBox::rereadKeepingState()
{
    // Another program's change is no choice of the user's: the current folder stays where
    // the user left it, which may be a folder chosen in a location dialog.
    std::vector<QString> subFolders = FolderReader::subFolders(m_directory);
    if (m_fileList)
        m_fileList->rereadKeepingSelection();
    if (subFolders == m_subFolders)
        return;
    const QListWidgetItem *highlighted = currentItem();
    const QString highlightedPath
        = highlighted ? highlighted->data(FolderListDelegate::PathRole).toString() : QString();
    const int scrolled = verticalScrollBar()->value();
    showLines(m_directory, subFolders);
    for (int row = 0; row < count(); ++row) {
        if (item(row)->data(FolderListDelegate::PathRole).toString() == highlightedPath) {
            setCurrentRow(row);
            break;
        }
    }
    verticalScrollBar()->setValue(scrolled);
}

void TDirectoryListBox::openNearestExistingAbove()
{
    // The folder was removed or renamed by someone else: nothing the user did wrong, so no
    // message, just the closest place that is still there.
    // The current folder moves with the lists only when it was the folder that went.
    const CurrentFolder current = CurrentFolder::read();
    QString folder = m_directory;
    do {
        folder = parentOf(folder);
        if (!PathKind::isFolder(folder))
            continue;
        try {
            setDirectory(folder);
            if (!current.path.isEmpty())
                CurrentFolder::set(current.path);
            return;
        } catch (const EInOutError &) {
            // Closed to us; one further up may not be.
        }
    } while (folder != QStringLiteral("/"));
}

void TDirectoryListBox::watchShownFolders()
{
    if (m_directory.isEmpty())
        return;
    // The folder's own entries hold its files and the sub-folders shown; its parent tells
    // when the folder itself is renamed or removed.
    QStringList folders { m_directory };
    if (m_directory != QStringLiteral("/"))
        folders.append(parentOf(m_directory));
    m_watch->watch(folders);
}

bool TDirectoryListBox::changesMustWait() const
{
    // A dialog's command may be about to act on the row it was opened for, and a pressed
    // button may be about to drag the row it landed on: neither must move under them.
    return QApplication::activeModalWidget() != nullptr
        || QGuiApplication::mouseButtons() != Qt::NoButton
        || (m_fileList && m_fileList->dragging());
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // In a dialog Enter belongs to the default button; the base class passes it on.
    if (!enter || qobject_cast<QDialog *>(window())) {
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    openHighlightedLine();
}

void TDirectoryListBox::openHighlightedLine()
{
    guarded([this] { OpenLine(currentRow()); });
}

void TDirectoryListBox::showLines(const QString &folder, const std::vector<QString> &subFolders)
{
    const QList<Volume> volumes = MountTable::read();
    const int holder = MountTable::indexHolding(volumes, folder);
    const QString root = holder >= 0 ? volumes.at(holder).mountPoint : QStringLiteral("/");
    const QStringList steps = folder.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);

    setUpdatesEnabled(false);
    clear();
    addLine(root, root, 0, steps.isEmpty() ? kCurrentPicture : kOpenPicture);
    QString path = root;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        path = FolderPath::child(path, steps.at(i));
        const bool isCurrent = i + 1 == steps.size();
        addLine(steps.at(i), path, int(i) + 1, isCurrent ? kCurrentPicture : kOpenPicture);
    }
    const int currentLine = count() - 1;
    const int subFolderDepth = int(steps.size()) + 1;
    for (const QString &name : subFolders)
        addLine(name, FolderPath::child(folder, name), subFolderDepth, kClosedPicture);
    setCurrentRow(currentLine);
    setUpdatesEnabled(true);
    m_subFolders = subFolders;
}

void TDirectoryListBox::addLine(
    const QString &text, const QString &path, int depth, const QString &picture)
{
    auto *line = new QListWidgetItem(NativeName::forDisplay(text));
    line->setIcon(this->picture(picture));
    line->setData(FolderListDelegate::PathRole, path);
    line->setData(FolderListDelegate::DepthRole, depth);
    line->setData(FolderListDelegate::PictureRole, picture);
    addItem(line);
}

QIcon TDirectoryListBox::picture(const QString &name)
{
    // Rendering an SVG per line would make a large folder slow to open.
    auto found = m_pictures.constFind(name);
    if (found == m_pictures.constEnd())
        found = m_pictures.insert(name, Pictures::icon(name, QSize(16, 16)));
    return *found;
}

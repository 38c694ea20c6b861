// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FileListBox.h"

#include "platform/browsers/FileDragData.h"
#include "platform/browsers/FileFactsCache.h"
#include "platform/browsers/FileListModel.h"
#include "platform/files/FileMask.h"
#include "platform/files/FolderPath.h"
#include "platform/files/FolderReader.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <utility>

TFileListBox::TFileListBox(QWidget *parent)
    : QListView(parent)
    , m_model(new FileListModel(this))
    , m_facts(new FileFactsCache(this))
    , m_mask(QStringLiteral("*.wav"))
{
    m_model->setFacts(m_facts);
    setModel(m_model);
    connect(m_facts, &FileFactsCache::factsChanged, this, &TFileListBox::factsArrived);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One row height for all lets the view lay out a hundred thousand rows without asking
    // each one for its size.
    setUniformItemSizes(true);
    // TopIndex is the scroll bar's value only while the view scrolls by whole items.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TFileListBox::~TFileListBox() = default;

QString TFileListBox::fileMask() const
{
    return m_mask;
}

void TFileListBox::setFileMask(const QString &mask)
{
    if (mask == m_mask)
        return;
    m_mask = mask;
    if (!m_directory.isEmpty())
        reload(m_directory);
}

QString TFileListBox::Directory() const
{
    return m_directory;
}

void TFileListBox::setDirectory(const QString &folder)
{
    const QString target = FolderPath::absolute(folder);
    if (target == m_directory)
        return;
    reload(target);
}

QString TFileListBox::FileName() const
{
    const int row = ItemIndex();
    return row < 0 ? QString() : FolderPath::child(m_directory, m_model->name(row));
}

int TFileListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TFileListBox::setItemIndex(int index)
{
    if (index == ItemIndex())
        return;
    if (index >= 0 && index < Count())
        selectRow(index);
    else
        selectionModel()->clear();
}

bool TFileListBox::selectName(const QString &name)
{
    for (int index = 0; index < Count(); ++index) {
        if (m_model->name(index) == name) {
            setItemIndex(index);
            scrollTo(m_model->index(index));
            return true;
        }
    }
    return false;
}

int TFileListBox::TopIndex() const
{
    if (Count() == 0)
        return 0;
    // The scroll range is only right once a pending layout has run.
    const_cast<TFileListBox *>(this)->executeDelayedItemsLayout();
    return verticalScrollBar()->value();
}

void TFileListBox::setTopIndex(int index)
{
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(index);
}

int TFileListBox::Count() const
{
    return m_model->rowCount();
}

QString TFileListBox::Item(int index) const
{
    return index >= 0 && index < Count() ? m_model->name(index) : QString();
}

void TFileListBox::rereadFolder()
{
    if (!m_directory.isEmpty())
        reload(m_directory);
}

void TFileListBox::rereadKeepingSelection()
{
    if (m_directory.isEmpty())
        return;
    // Another program's change leaves the current folder where the user put it.
    std::vector<QString> names = FolderReader::files(m_directory, FileMask(m_mask));
    // Most changes in a folder are to files the mask leaves out; those leave the list alone.
    bool unchanged = int(names.size()) == Count();
    for (int row = 0; unchanged && row < Count(); ++row)
        unchanged = names[size_t(row)] == m_model->name(row);
    if (unchanged)
        return;
    const int selected = ItemIndex();
    const QString selectedName = selected < 0 ? QString() : m_model->name(selected);
    const int top = TopIndex();
    // Not a neighbour in place of a file that has gone: selecting is what plays a file,
    // and what plays must be the user's choice.
    const auto kept = selectedName.isEmpty() ? names.end()
                                             : std::find(names.begin(), names.end(), selectedName);
    const int row = kept == names.end() ? -1 : int(kept - names.begin());
    m_model->setNames(std::move(names));
    if (row >= 0)
        selectRow(row);
    setTopIndex(top);
}

void TFileListBox::repaintNow()
{
    viewport()->repaint();
}

void TFileListBox::takeFocus()
{
    setFocus(Qt::OtherFocusReason);
}

int TFileListBox::ItemAtPos(QPoint point, bool existing) const
{
    if (!viewport()->rect().contains(point))
        return -1;
    const_cast<TFileListBox *>(this)->executeDelayedItemsLayout();
    const int count = Count();
    for (int row = TopIndex(); row < count; ++row) {
        const QRect rect = visualRect(m_model->index(row));
        if (rect.contains(point))
            return row;
        if (rect.top() > point.y())
            break; // rows only go further down from here
    }
    return existing ? -1 : count;
}

int TFileListBox::rowUnderLeftButton(const QMouseEvent *event) const
{
    // Only the left button selects: a right click must find the selection untouched, since
    // its handler asks for the item under the pointer itself.
    if (event->button() != Qt::LeftButton)
        return -1;
    return ItemAtPos(event->position().toPoint(), true);
}

void TFileListBox::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_dragPath.clear();
    const int row = rowUnderLeftButton(event);
    if (row < 0)
        return;
    selectRow(row);
    // Kept by path, not by row: the list may be read again before the mouse moves.
    m_dragPath = FileName();
    m_dragStart = event->position().toPoint();
    Q_EMIT Click();
}

void TFileListBox::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        m_dragPath.clear();
    const QPoint point = event->position().toPoint();
    Q_EMIT MouseUp(event->button(), event->modifiers(), point.x(), point.y());
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    const int row = rowUnderLeftButton(event);
    if (row < 0)
        return;
    // The second press can land on the next row; it selects that row like any click.
    if (row != ItemIndex()) {
        selectRow(row);
        Q_EMIT Click();
    }
    Q_EMIT DblClick();
}

void TFileListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with a button held must not carry the selection along unannounced.
    event->accept();
    if (m_dragPath.isEmpty() || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint moved = event->position().toPoint() - m_dragStart;
    if (moved.manhattanLength() < QApplication::startDragDistance())
        return;
    // The press already played the file; the drag only hands it on, once per press.
    const QString path = std::exchange(m_dragPath, QString());
    m_dragging = true;
    const auto dragEnded = qScopeGuard([this] { m_dragging = false; });
    startFileDrag(path);
}

QItemSelectionModel::SelectionFlags TFileListBox::selectionCommand(
    const QModelIndex &index, const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    // Ctrl+Space would take the selection off the file that plays: in a single-selection
    // list only a click on empty space or a re-read may leave nothing selected.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void TFileListBox::startFileDrag(const QString &path)
{
    auto *drag = new QDrag(this); // Qt deletes it once the drag is over
    drag->setMimeData(fileDragData(path));
    const QRect row = visualRect(currentIndex()) & viewport()->rect();
    if (!row.isEmpty()) {
        drag->setPixmap(viewport()->grab(row));
        drag->setHotSpot(m_dragStart - row.topLeft());
    }
    // Copy unless the user asks the other program to move it; a file moved away stays
    // listed until the folder is read again.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TFileListBox::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool rightClickKey
        = (enter && shift == Qt::ShiftModifier) || event->key() == Qt::Key_Menu;
    if ((enter && shift == Qt::NoModifier) || rightClickKey) {
        event->accept();
        // Like a click on empty space, these keys do nothing while no item is selected.
        const int row = ItemIndex();
        if (row < 0)
            return;
        if (!rightClickKey) {
            Q_EMIT EnterKey();
            return;
        }
        // The right click's handler finds its item by the point, as it does for the mouse:
        // the point must lie inside the selected row, on screen.
        executeDelayedItemsLayout();
        const QModelIndex item = m_model->index(row);
        scrollTo(item);
        const QPoint inside = visualRect(item).center();
        Q_EMIT ContextKey(inside.x(), inside.y());
        return;
    }
    const int before = ItemIndex();
    // Taking the focus makes the first row current without selecting it; the first move
    // must land on that row, not the one after it.
    if (before < 0)
        selectionModel()->clearCurrentIndex();
    QListView::keyPressEvent(event);
    const int after = ItemIndex();
    if (after >= 0 && after != before)
        Q_EMIT Click();
}

void TFileListBox::reload(const QString &folder)
{
    FolderPath::makeCurrent(folder);
    // Read into a fresh vector so that a refused read leaves the list as it was.
    std::vector<QString> names = FolderReader::files(folder, FileMask(m_mask));
    m_directory = folder;
    m_tipWanted.clear();
    m_model->setFolder(folder);
    m_model->setNames(std::move(names));
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(0);
}

void TFileListBox::selectRow(int row)
{
    selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
}

bool TFileListBox::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        showFactsAt(static_cast<QHelpEvent *>(event)->pos());
        return true;
    case QEvent::Leave:
        m_tipWanted.clear();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void TFileListBox::showFactsAt(QPoint point)
{
    m_tipWanted.clear();
    const int row = ItemAtPos(point, true);
    if (row < 0) {
        QToolTip::hideText();
        return;
    }
    const QString path = FolderPath::child(m_directory, m_model->name(row));
    const QString text = m_facts->text(path);
    if (text.isEmpty()) {
        // Nothing is waited for here: the tip shows when the facts come, if the pointer
        // is still on this row.
        QToolTip::hideText();
        m_tipWanted = path;
        return;
    }
    QToolTip::showText(
        viewport()->mapToGlobal(point), text, viewport(), visualRect(m_model->index(row)));
}

void TFileListBox::factsArrived(const QString &path)
{
    if (path != m_tipWanted || !isVisible())
        return;
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const int row = ItemAtPos(point, true);
    if (row >= 0 && FolderPath::child(m_directory, m_model->name(row)) == path)
        showFactsAt(point);
}

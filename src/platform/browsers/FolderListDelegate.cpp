// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FolderListDelegate.h"

namespace {

// Depth 2 gives 16 pixels; a line with no depth set reads as 0 and gets no indent, like the root.
int indentOf(const QModelIndex &index)
{
    return index.data(FolderListDelegate::DepthRole).toInt() * FolderListDelegate::kIndentStep;
}

} // namespace

FolderListDelegate::FolderListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void FolderListDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Shifting the whole cell keeps the highlight on the picture and name only.
    QStyleOptionViewItem indented(option);
    // setLeft() leaves the right edge in place, so the cell gets narrower by the indent.
    indented.rect.setLeft(option.rect.left() + indentOf(index));
    QStyledItemDelegate::paint(painter, indented, index);
}

QSize FolderListDelegate::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    // Adds the width that paint() takes off at the left, so a deep line still has room for its
    // name.
    return QSize(natural.width() + indentOf(index), kRowHeight);
}

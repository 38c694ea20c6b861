// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

/// Draws a folder list's lines 16 pixels high, each indented by its depth in the tree.
class FolderListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// Item data roles of a folder list's lines.
    enum Role {
        DepthRole = Qt::UserRole + 1, ///< 0 for the root, one more per level down
        PathRole, ///< the folder the line opens
        PictureRole, ///< the name of the line's picture
    };
    static constexpr int kRowHeight = 16;
    /// Pixels of indent per level.
    static constexpr int kIndentStep = 8;

    explicit FolderListDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FileListModel.h"

#include "platform/names/NativeName.h"

#include <QSize>

FileListModel::FileListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void FileListModel::setNames(std::vector<QString> names)
{
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_names.size()))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Only what is shown is decoded: the name itself keeps the bytes that find the file.
        return NativeName::forDisplay(m_names[size_t(index.row())]);
    case Qt::SizeHintRole:
        // The width is left to the view: rows span the list, as in any list box.
        return QSize(0, RowHeight);
    default:
        return QVariant();
    }
}

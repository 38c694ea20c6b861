// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FileListModel.h"

#include "platform/browsers/FileFactsCache.h"
#include "platform/files/FolderPath.h"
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

void FileListModel::setFacts(FileFactsCache *facts)
{
    m_facts = facts;
    connect(facts, &FileFactsCache::factsChanged, this, &FileListModel::factsChanged);
}

void FileListModel::factsChanged(const QString &path)
{
    for (size_t row = 0; row < m_names.size(); ++row) {
        if (path.endsWith(m_names[row]) && FolderPath::child(m_folder, m_names[row]) == path) {
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(
                changed, changed, { Qt::ToolTipRole, Qt::AccessibleDescriptionRole });
            return;
        }
    }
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
        return QSize(0, kRowHeight);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        // Only what is known already: the file is read on another thread, and the row is
        // told of its facts when they come.
        if (!m_facts)
            return QVariant();
        const QString text
            = m_facts->text(FolderPath::child(m_folder, m_names[size_t(index.row())]));
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    default:
        return QVariant();
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

class FileFactsCache;

/// The names a file list shows, held in a plain vector so that a folder of a hundred
/// thousand files costs one allocation per name and nothing per row of the view.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    /// Height in pixels of every row.
    static constexpr int kRowHeight = 16;

    explicit FileListModel(QObject *parent = nullptr);

    /// Replaces every name at once.
    void setNames(std::vector<QString> names);
    /// The folder the names are in, for the facts of their files.
    void setFolder(const QString &folder) { m_folder = folder; }
    /// Where the rows' tooltips and accessible descriptions (the files' facts) come from;
    /// none without it.
    void setFacts(FileFactsCache *facts);
    /// The name of row @p row, which must exist, with every byte kept (see NativeName).
    const QString &name(int row) const { return m_names[size_t(row)]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void factsChanged(const QString &path);

    std::vector<QString> m_names;
    QString m_folder;
    FileFactsCache *m_facts = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QIcon>
#include <QListWidget>
#include <QString>

#include <vector>

class TFileListBox;

/// The folder list: the volume's root, each folder down to the current one, then the
/// current folder's sub-folders. A double click or Enter opens the highlighted line.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget *parent = nullptr);

    /// The open folder (absolute; no trailing "/" except the root).
    QString Directory() const;
    /// Opens @p folder: it becomes the current folder of the process, the list is rebuilt
    /// and the linked file list follows. Raises EInOutError when the system refuses; the
    /// list, the file list and the current folder then stay as they were.
    void setDirectory(const QString &folder);

    /// The file list that follows this list's folder (may be null).
    void setFileList(TFileListBox *fileList);
    TFileListBox *FileList() const { return m_fileList; }

    /// Opens the folder of line @p row (what a double click or Enter does).
    void OpenLine(int row);

Q_SIGNALS:
    /// The open folder changed.
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showLines(const QString &folder, const std::vector<QString> &subFolders);
    void addLine(const QString &text, const QString &path, int depth, const QString &picture);
    void openHighlightedLine();
    QIcon picture(const QString &name);

    QString m_directory;
    QHash<QString, QIcon> m_pictures;
    TFileListBox *m_fileList = nullptr;
};

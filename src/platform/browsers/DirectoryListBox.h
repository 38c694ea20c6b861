// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QIcon>
#include <QListWidget>
#include <QString>

#include <vector>

class FolderWatch;
class TFileListBox;

/// The folder list: the volume's root, each folder down to the current one, then the
/// current folder's sub-folders. A double click or Enter opens the highlighted line.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget *parent = nullptr);

    /// The open folder (absolute; no trailing "/" except the root).
    QString Directory() const;
    /// Opens @p folder: it becomes the program's current folder (see CurrentFolder), the
    /// list is rebuilt and the linked file list follows. Raises EInOutError when the system
    /// refuses; the list, the file list and the current folder then stay as they were.
    void setDirectory(const QString &folder);

    /// The file list that follows this list's folder (may be null).
    void setFileList(TFileListBox *fileList);
    TFileListBox *FileList() const { return m_fileList; }

    /// Opens the folder of line @p row (what a double click or Enter does).
    void OpenLine(int row);

    /// With @p on, this list and its file list follow what other programs add, remove or
    /// rename in the open folder and beside it (see refreshKeepingState()), re-reading
    /// once a burst of changes has settled, but never while a dialog is open or the mouse
    /// is held or dragging a file.
    void followChanges(bool on);
    /// Reads the open folder again for both lists, keeping the highlighted folder, the
    /// selected file (by name) and where each list is scrolled to; a selected file that has
    /// gone leaves nothing selected. Never emits the file list's Click(). When the open
    /// folder itself has gone, opens the nearest folder above it that still exists. The
    /// current folder stays as it is, unless it was the one that went.
    void refreshKeepingState();

Q_SIGNALS:
    /// The open folder changed.
    void Change();
    /// refreshKeepingState() has run.
    void refreshed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showLines(const QString &folder, const std::vector<QString> &subFolders);
    void addLine(const QString &text, const QString &path, int depth, const QString &picture);
    void openHighlightedLine();
    QIcon picture(const QString &name);
    void rereadKeepingState();
    void openNearestExistingAbove();
    void watchShownFolders();
    bool changesMustWait() const;

    QString m_directory;
    std::vector<QString> m_subFolders; // as the lines show them
    FolderWatch *m_watch = nullptr; // null while changes are not followed
    QHash<QString, QIcon> m_pictures;
    TFileListBox *m_fileList = nullptr;
};

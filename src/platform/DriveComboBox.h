#pragma once

#include <QComboBox>
#include <QHash>
#include <QString>

class TDirectoryListBox;

/// The volume selector: one entry per mounted volume a user browses, in path order,
/// each with a picture of its kind. Choosing one opens it in the linked folder list.
class TDriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget *parent = nullptr);

    /// The folder list that choosing a volume moves (may be null).
    void setDirList(TDirectoryListBox *dirList);

    /// Mount point of the selected volume; empty when none is selected.
    QString Drive() const;
    /// Selects the volume that holds @p folder without moving the folder list.
    void selectDriveOf(const QString &folder);
    /// Reads the mount table again (never touches a medium).
    void refreshVolumes();

private:
    void driveChosen(int index);

    TDirectoryListBox *m_dirList = nullptr;
    QHash<QString, QString> m_lastFolderOnVolume;
    int m_selected = -1;
};

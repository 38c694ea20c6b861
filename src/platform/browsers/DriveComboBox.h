// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class TDirectoryListBox;
struct Volume;

/// The volume selector: one entry per mounted volume a user browses, in path order,
/// each with a picture of its kind. Choosing one opens it in the linked folder list.
/// The entries follow the mount table while the program runs.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget *parent = nullptr);

    /// The folder list that choosing a volume moves (may be null).
    void setDirList(TDirectoryListBox *dirList);

    /// Mount point of the selected volume; empty when none is selected.
    QString Drive() const;
    /// With @p keep, the folder list stays on its folder when the volume holding it goes
    /// away, and nothing is selected; without (the default), it goes to the home folder.
    void setKeepsFolderWhenVolumeGoes(bool keep) { m_keepFolder = keep; }
    /// Selects the volume that holds @p folder without moving the folder list.
    void selectDriveOf(const QString &folder);
    /// Reads the mount table again (never touches a medium). The selected volume stays
    /// selected; when it is gone, the folder list goes to the home folder (but see
    /// setKeepsFolderWhenVolumeGoes()). While the list
    /// is open, the entries change only once it has closed.
    void refreshVolumes();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// The volumes to offer; tests replace the system's with their own.
    virtual QList<Volume> availableVolumes() const;
    void showPopup() override;
    void driveChosen(int index);
    void dirListChanged();
    void rememberDirListFolder();
    void forgetVanishedVolumes();
    void openHomeFolder();
    bool popupIsOpen() const;
    int indexHolding(const QString &folder) const;
    QIcon picture(const QString &name);

    TDirectoryListBox *m_dirList = nullptr;
    QHash<QString, QString> m_lastFolderOnVolume;
    QHash<QString, QIcon> m_pictures;
    int m_selected = -1;
    /// Each entry's mount point, text and picture, to tell whether a refresh changes any.
    QStringList m_shownEntries;
    bool m_refreshWhenClosed = false;
    bool m_keepFolder = false;
};

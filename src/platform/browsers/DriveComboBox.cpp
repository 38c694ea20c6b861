// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/DriveComboBox.h"

#include "platform/browsers/DirectoryListBox.h"
#include "platform/controls/Pictures.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/EventGuard.h"
#include "platform/volumes/MountTable.h"
#include "platform/volumes/Volume.h"

TDriveComboBox::TDriveComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setIconSize(QSize(16, 16));
    refreshVolumes();
    connect(this, &QComboBox::activated, this, &TDriveComboBox::driveChosen);
}

void TDriveComboBox::setDirList(TDirectoryListBox *dirList)
{
    if (m_dirList)
        disconnect(m_dirList, nullptr, this, nullptr);
    m_dirList = dirList;
    if (m_dirList)
        connect(m_dirList, &TDirectoryListBox::Change, this, &TDriveComboBox::dirListChanged);
}

QString TDriveComboBox::Drive() const
{
    const int index = currentIndex();
    return index >= 0 ? itemData(index).toString() : QString();
}

void TDriveComboBox::selectDriveOf(const QString &folder)
{
    m_selected = indexHolding(FolderPath::absolute(folder));
    setCurrentIndex(m_selected);
}

void TDriveComboBox::refreshVolumes()
{
    const QString chosen = Drive();
    const QList<Volume> volumes = availableVolumes();
    clear();
    for (const Volume &volume : volumes)
        addItem(picture(volume.pictureName()), volume.displayText(), volume.mountPoint);
    m_selected = chosen.isEmpty() ? -1 : findData(chosen);
    setCurrentIndex(m_selected);
}

QList<Volume> TDriveComboBox::availableVolumes() const
{
    return MountTable::read();
}

void TDriveComboBox::showPopup()
{
    // Media come and go while the program runs; reading the mount table is cheap.
    refreshVolumes();
    QComboBox::showPopup();
}

void TDriveComboBox::driveChosen(int index)
{
    if (index == m_selected)
        return;
    if (m_dirList) {
        rememberDirListFolder();
        if (index != indexHolding(m_dirList->Directory())) {
            const QString mountPoint = itemData(index).toString();
            const QString folder = m_lastFolderOnVolume.value(mountPoint, mountPoint);
            bool opened = false;
            guarded([&] {
                m_dirList->setDirectory(folder);
                opened = true;
            });
            if (!opened) {
                setCurrentIndex(m_selected);
                return;
            }
        }
    }
    m_selected = index;
    setCurrentIndex(index);
}

void TDriveComboBox::dirListChanged()
{
    rememberDirListFolder();
    // A linked folder can lead onto another volume; the selector follows.
    selectDriveOf(m_dirList->Directory());
}

void TDriveComboBox::rememberDirListFolder()
{
    const QString folder = m_dirList->Directory();
    const int holder = indexHolding(folder);
    if (holder >= 0)
        m_lastFolderOnVolume.insert(itemData(holder).toString(), folder);
}

int TDriveComboBox::indexHolding(const QString &folder) const
{
    if (folder.isEmpty())
        return -1;
    QStringList mountPoints;
    for (int i = 0; i < count(); ++i)
        mountPoints.append(itemData(i).toString());
    return FolderPath::innermostHolding(mountPoints, folder);
}

QIcon TDriveComboBox::picture(const QString &name)
{
    auto found = m_pictures.constFind(name);
    if (found == m_pictures.constEnd())
        found = m_pictures.insert(name, Pictures::icon(name, QSize(16, 16)));
    return *found;
}

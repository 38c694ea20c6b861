// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/DriveComboBox.h"

#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBoxAccessible.h"
#include "platform/files/FolderPath.h"
#include "platform/files/HomeFolder.h"
#include "platform/forms/EventGuard.h"
#include "platform/pictures/Pictures.h"
#include "platform/volumes/MountTable.h"
#include "platform/volumes/MountWatcher.h"
#include "platform/volumes/Volume.h"

#include <QAbstractItemView>
#include <QEvent>

#include <utility>

namespace {

QStringList entriesOf(const QList<Volume> &volumes)
{
    QStringList entries;
    for (const Volume &volume : volumes)
        entries.append(volume.mountPoint + QLatin1Char('\n') + volume.displayText()
            + QLatin1Char('\n') + volume.pictureName());
    return entries;
}

} // namespace

TDriveComboBox::TDriveComboBox(QWidget *parent)
    : QComboBox(parent)
{
    DriveComboBoxAccessible::install();
    setAccessibleName(QStringLiteral("Volume"));
    setEditable(false);
    setIconSize(QSize(16, 16));
    refreshVolumes();
    connect(this, &QComboBox::activated, this, &TDriveComboBox::driveChosen);
    auto *watcher = new MountWatcher(this);
    connect(
        watcher, &MountWatcher::changed, this, [this] { guarded([this] { refreshVolumes(); }); });
    // The open list is a window of its own; its closing is where a held-back refresh runs.
    view()->window()->installEventFilter(this);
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
    const QList<Volume> volumes = availableVolumes();
    QStringList entries = entriesOf(volumes);
    // Most changes of the mount table are the system's own (containers, user sessions)
    // and leave the entries as they are.
    if (entries == m_shownEntries)
        return;
    // Entries that move under the pointer would make the user choose the wrong volume.
    if (popupIsOpen()) {
        m_refreshWhenClosed = true;
        return;
    }
    const QString chosen = Drive();
    clear();
    for (const Volume &volume : volumes)
        addItem(picture(volume.pictureName()), volume.displayText(), volume.mountPoint);
    m_shownEntries = std::move(entries);
    forgetVanishedVolumes();
    m_selected = chosen.isEmpty() ? -1 : findData(chosen);
    setCurrentIndex(m_selected);
    if (!chosen.isEmpty() && m_selected < 0 && !m_keepFolder)
        openHomeFolder();
}

bool TDriveComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == view()->window()
        && std::exchange(m_refreshWhenClosed, false)) {
        // Queued: a choice made in the list is reported after the list has closed, and
        // must still find the entries it was made among.
        QMetaObject::invokeMethod(
            this, [this] { guarded([this] { refreshVolumes(); }); }, Qt::QueuedConnection);
    }
    return QComboBox::eventFilter(watched, event);
}

bool TDriveComboBox::popupIsOpen() const
{
    return view()->window()->isVisible();
}

QList<Volume> TDriveComboBox::availableVolumes() const
{
    return MountTable::read();
}

void TDriveComboBox::showPopup()
{
    // The mount table's notices normally keep the entries current; reading it again here
    // is cheap and covers a system that gives none.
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

void TDriveComboBox::forgetVanishedVolumes()
{
    // A medium mounted later on the same point is another one: it opens at its top.
    for (auto it = m_lastFolderOnVolume.begin(); it != m_lastFolderOnVolume.end();) {
        if (findData(it.key()) < 0)
            it = m_lastFolderOnVolume.erase(it);
        else
            ++it;
    }
}

void TDriveComboBox::openHomeFolder()
{
    // The selected volume was unmounted or its medium pulled: the home folder is the one
    // place the user surely has. Without one, the root folder, as at start-up.
    QString home = homeFolder();
    if (home.isEmpty())
        home = QStringLiteral("/");
    if (!m_dirList) {
        selectDriveOf(home);
        return;
    }
    guarded([&] { m_dirList->setDirectory(home); });
    selectDriveOf(m_dirList->Directory());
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

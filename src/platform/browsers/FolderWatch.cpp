// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FolderWatch.h"

#include "platform/names/NativeName.h"
#include "platform/posix/UniqueFd.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool identify(const QString &folder, struct stat &info)
{
    return ::stat(NativeName::toNative(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// The watcher is handed /proc/self/fd/N of a descriptor held on the folder rather than the
// folder's own path: Qt re-encodes a path as UTF-8, which would watch another folder, or
// none, when the name holds other bytes. The descriptor also tells which folder is watched
// once another program has renamed or replaced the one of that path.
QString FolderWatch::Watched::alias() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(folder.get());
}

FolderWatch::FolderWatch(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FolderWatch::timeUp);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::noteChange);
}

FolderWatch::~FolderWatch()
{
    // The watcher lets go of each alias before its descriptor closes and the number is reused.
    while (!m_folders.empty())
        unwatch(m_folders.begin()->first);
}

void FolderWatch::watch(const QStringList &folders)
{
    std::vector<QString> gone;
    for (const auto &[folder, watched] : m_folders) {
        struct stat info { };
        const bool same = folders.contains(folder) && identify(folder, info)
            && quint64(info.st_dev) == watched.device && quint64(info.st_ino) == watched.inode
            && m_watcher.directories().contains(watched.alias());
        if (!same)
            gone.push_back(folder);
    }
    for (const QString &folder : gone)
        unwatch(folder);

    for (const QString &folder : folders) {
        if (m_folders.count(folder))
            continue;
        Watched watched;
        watched.folder = UniqueFd(
            ::open(NativeName::toNative(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat info { };
        if (!watched.folder.isOpen() || ::fstat(watched.folder.get(), &info) != 0)
            continue;
        watched.device = quint64(info.st_dev);
        watched.inode = quint64(info.st_ino);
        // A folder we may not read, or one past the system's watch limit, simply stays
        // unwatched: the lists are then as current as they were before.
        if (!m_watcher.addPath(watched.alias()))
            continue;
        m_folders.emplace(folder, std::move(watched));
    }
}

QStringList FolderWatch::watched() const
{
    QStringList folders;
    for (const auto &entry : m_folders)
        folders.append(entry.first);
    return folders;
}

void FolderWatch::setHold(std::function<bool()> held)
{
    m_held = std::move(held);
}

void FolderWatch::forgetPending()
{
    m_timer.stop();
    m_firstChange.invalidate();
}

void FolderWatch::unwatch(const QString &folder)
{
    const auto found = m_folders.find(folder);
    if (found == m_folders.end())
        return;
    if (m_watcher.directories().contains(found->second.alias()))
        m_watcher.removePath(found->second.alias());
    m_folders.erase(found);
}

void FolderWatch::noteChange()
{
    if (!m_firstChange.isValid())
        m_firstChange.start();
    // Each change of a burst pushes the re-read back, but never past the longest wait, so
    // that a program writing without a pause still sees the list follow it.
    const qint64 left = LongestWaitMs - m_firstChange.elapsed();
    m_timer.start(int(std::clamp<qint64>(left, 0, SettleMs)));
}

void FolderWatch::timeUp()
{
    if (!m_firstChange.isValid())
        return;
    if (m_held && m_held()) {
        m_timer.start(HeldRetryMs);
        Q_EMIT held();
        return;
    }
    m_firstChange.invalidate();
    Q_EMIT changed();
}

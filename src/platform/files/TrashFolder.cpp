// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TrashFolder.h"

#include "platform/files/HomeFolder.h"
#include "platform/files/NativePathParts.h"
#include "platform/names/NativeName.h"

#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/// Which mount @p path is on: its mount id where the kernel gives one, else its device.
/// Two mounts of one file system share a device, yet a rename between them fails, so the
/// mount is what tells where a volume's top folder is.
bool mountOf(const QByteArray &path, quint64 *mount)
{
    struct statx entry;
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &entry) != 0)
        return false;
    *mount = (entry.stx_mask & STATX_MNT_ID)
        ? entry.stx_mnt_id
        : (quint64(entry.stx_dev_major) << 32 | entry.stx_dev_minor);
    return true;
}

} // namespace

QByteArray TrashFolder::homePath()
{
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    while (dataHome.size() > 1 && dataHome.endsWith('/'))
        dataHome.chop(1);
    // A relative XDG_DATA_HOME is to be ignored, as an unset one.
    if (dataHome.startsWith('/'))
        return dataHome + "/Trash";
    const QString home = homeFolder();
    if (home.isEmpty())
        return QByteArray();
    return NativeName::toNative(home) + "/.local/share/Trash";
}

bool TrashFolder::homeDevice(dev_t *device)
{
    // The Trash, or the nearest folder on its way, is where it will be made.
    QByteArray path = homePath();
    if (path.isEmpty())
        return false;
    for (;;) {
        struct stat entry;
        if (::stat(path.constData(), &entry) == 0) {
            *device = entry.st_dev;
            return true;
        }
        if (errno != ENOENT || path == "/")
            return false;
        path = NativePathParts::split(path).folder;
    }
}

QByteArray TrashFolder::topFolderOf(const QByteArray &folder)
{
    quint64 mount = 0;
    if (!mountOf(folder, &mount))
        return folder;
    QByteArray top = folder;
    while (top != "/") {
        const QByteArray parent = NativePathParts::split(top).folder;
        quint64 parentMount = 0;
        if (!mountOf(parent, &parentMount) || parentMount != mount)
            break;
        top = parent;
    }
    return top;
}

TrashFolder TrashFolder::home()
{
    TrashFolder trash;
    trash.m_path = homePath();
    if (trash.m_path.isEmpty()) {
        trash.m_error = ENOENT;
        return trash;
    }
    // The folders on the way are the user's own data folders: made as any program makes them.
    for (qsizetype slash = trash.m_path.indexOf('/', 1); slash > 0;
         slash = trash.m_path.indexOf('/', slash + 1))
        ::mkdir(trash.m_path.left(slash).constData(), 0700);
    const NativePathParts parts = NativePathParts::split(trash.m_path);
    UniqueFd above(::open(parts.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!above.isOpen()) {
        trash.m_error = errno;
        return trash;
    }
    const UniqueFd folder = openOwnFolder(above.get(), parts.name, &trash.m_error);
    if (folder.isOpen())
        trash.openParts(folder.get());
    return trash;
}

TrashFolder TrashFolder::onVolume(const QByteArray &top)
{
    TrashFolder trash;
    trash.m_top = top;
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray base = top == "/" ? QByteArray() : top;
    UniqueFd topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.isOpen()) {
        trash.m_error = errno;
        return trash;
    }

    // A shared ".Trash" is trusted only as the administrator leaves it: a real folder with
    // the sticky bit, so that no user can take another's folder in it.
    UniqueFd shared(::openat(topFolder.get(), ".Trash", kFolderFlags));
    struct stat sharedEntry;
    if (shared.isOpen() && ::fstat(shared.get(), &sharedEntry) == 0
        && (sharedEntry.st_mode & S_ISVTX)) {
        int ignored = 0;
        const UniqueFd own = openOwnFolder(shared.get(), uid, &ignored);
        if (own.isOpen()) {
            trash.m_path = base + "/.Trash/" + uid;
            trash.openParts(own.get());
            if (trash.isUsable())
                return trash;
        }
    }

    trash.m_path = base + "/.Trash-" + uid;
    const UniqueFd own = openOwnFolder(topFolder.get(), ".Trash-" + uid, &trash.m_error);
    if (own.isOpen())
        trash.openParts(own.get());
    return trash;
}

QByteArray TrashFolder::recordedPath(const QByteArray &absolute) const
{
    if (m_top.isEmpty())
        return absolute;
    if (m_top == "/")
        return absolute.mid(1);
    return absolute.mid(m_top.size() + 1);
}

UniqueFd TrashFolder::openOwnFolder(int parent, const QByteArray &name, int *error)
{
    if (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST) {
        *error = errno;
        return UniqueFd();
    }
    // O_NOFOLLOW: a link put there by someone else must not lead our files elsewhere.
    UniqueFd folder(::openat(parent, name.constData(), kFolderFlags));
    if (!folder.isOpen()) {
        *error = errno == ELOOP ? ENOTDIR : errno;
        return UniqueFd();
    }
    struct stat entry;
    if (::fstat(folder.get(), &entry) != 0) {
        *error = errno;
        return UniqueFd();
    }
    if (entry.st_uid != ::getuid()) {
        *error = EPERM;
        return UniqueFd();
    }
    return folder;
}

void TrashFolder::openParts(int trash)
{
    m_files = openOwnFolder(trash, QByteArrayLiteral("files"), &m_error);
    if (m_files.isOpen())
        m_info = openOwnFolder(trash, QByteArrayLiteral("info"), &m_error);
    if (!m_info.isOpen())
        m_files = UniqueFd();
}

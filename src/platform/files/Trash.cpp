// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/Trash.h"

#include "platform/errors/EInOutError.h"
#include "platform/files/ConfirmedEntry.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/NativePathParts.h"
#include "platform/files/RenameNoReplace.h"
#include "platform/files/TrashFolder.h"
#include "platform/files/TrashInfo.h"
#include "platform/names/NativeName.h"
#include "platform/posix/RetryingIo.h"
#include "platform/posix/UniqueFd.h"

#include <QDateTime>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kInfoSuffix = QByteArrayLiteral(".trashinfo");
/// Names taken up to this try mean something is wrong with the Trash, not that it is full.
constexpr int kMaxAttempts = 10000;
/// An extension longer than this is part of the name rather than a kind of file.
constexpr qsizetype kMaxExtension = 16;

/// What one try to move the file into one Trash came to.
struct Step {
    enum Kind { Moved, Changed, NoRoom, Refused } kind;
    int error = 0;
};

/// Raises the refusal for @p path, or tells Changed from Done for an entry still readable.
Trash::Outcome stillConfirmed(ConfirmedEntry &entry, const QString &path)
{
    switch (entry.recheck()) {
    case ConfirmedEntry::Same:
        return Trash::Done;
    case ConfirmedEntry::Unreadable:
        throw EInOutError::fromErrno(entry.error(), path);
    case ConfirmedEntry::Changed:
        break;
    }
    // A name that has simply gone is reported as any delete of a missing file is.
    struct stat now;
    if (::fstatat(entry.folder(), entry.name().constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
        && errno == ENOENT)
        throw EInOutError::fromErrno(ENOENT, path);
    return Trash::Changed;
}

/// Writes @p contents as the new record @p name; false with errno when the name is taken
/// or the system refuses. The exclusive create is what reserves the name in the Trash.
bool writeRecord(int infoFolder, const QByteArray &name, const QByteArray &contents)
{
    UniqueFd record(::openat(
        infoFolder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!record.isOpen())
        return false;
    if (!writeAll(record.get(), contents.constData(), size_t(contents.size()))
        || record.close() != 0) {
        const int error = errno;
        ::unlinkat(infoFolder, name.constData(), 0);
        errno = error;
        return false;
    }
    return true;
}

Step moveInto(const TrashFolder &trash, ConfirmedEntry &entry, const QByteArray &absolute,
    TrashedFile *trashed)
{
    const QByteArray contents
        = TrashInfo::contents(trash.recordedPath(absolute), QDateTime::currentDateTime());
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const QByteArray name = Trash::nameInTrash(entry.name(), attempt);
        const QByteArray recordName = name + kInfoSuffix;
        if (!writeRecord(trash.infoFolder(), recordName, contents)) {
            if (errno == EEXIST)
                continue;
            return { Step::NoRoom, errno };
        }
        // The last look before the move: the name must still stand for the confirmed file.
        if (entry.recheck() != ConfirmedEntry::Same) {
            ::unlinkat(trash.infoFolder(), recordName.constData(), 0);
            return { Step::Changed };
        }
        const int error
            = renameNoReplaceAt(entry.folder(), entry.name(), trash.filesFolder(), name);
        if (error != 0)
            ::unlinkat(trash.infoFolder(), recordName.constData(), 0);
        // A file left in "files" without a record still holds its name.
        if (error == EEXIST)
            continue;
        if (error != 0)
            return { Step::Refused, error };
        *trashed = { QString(), trash.path(), name };
        return { Step::Moved };
    }
    return { Step::NoRoom, EEXIST };
}

/// @p path's folder with every symbolic link resolved: a volume's Trash records paths
/// below its top folder as the mount sees them.
QByteArray realFolderOf(const QByteArray &path)
{
    const std::unique_ptr<char, decltype(&::free)> real(
        ::realpath(NativePathParts::split(path).folder.constData(), nullptr), &::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

} // namespace

Trash::Outcome Trash::moveToTrash(
    const QString &path, const FileIdentity &confirmed, TrashedFile *trashed)
{
    ConfirmedEntry entry(path, confirmed);
    if (const Outcome checked = stillConfirmed(entry, path); checked != Done)
        return checked;
    struct stat file;
    if (::fstatat(entry.folder(), entry.name().constData(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        throw EInOutError::fromErrno(errno, path);
    // A file whose folder is closed to us can go neither to a Trash nor for good: said at
    // once, rather than after offering to delete it for good.
    if (::faccessat(entry.folder(), ".", W_OK | X_OK, AT_EACCESS) != 0
        && (errno == EACCES || errno == EPERM))
        throw EInOutError::fromErrno(errno, path);
    const QByteArray native = NativeName::toNative(path);
    const QByteArray folder = realFolderOf(native);
    if (folder.isEmpty())
        throw EInOutError::fromErrno(errno, path);
    const QByteArray real = (folder == "/" ? QByteArray() : folder) + '/' + entry.name();

    auto finish = [&](const Step &step) {
        if (step.kind == Step::Refused)
            throw EInOutError::fromErrno(step.error, path);
        if (step.kind == Step::Moved)
            trashed->originalPath = path;
        return step.kind == Step::Moved ? Done : Changed;
    };

    dev_t homeDevice = 0;
    if (TrashFolder::homeDevice(&homeDevice) && homeDevice == file.st_dev) {
        const TrashFolder home = TrashFolder::home();
        if (home.isUsable()) {
            const Step step
                = moveInto(home, entry, native.startsWith('/') ? native : real, trashed);
            // One file system under two mounts refuses the rename: then the volume's own Trash.
            if (step.kind != Step::NoRoom && !(step.kind == Step::Refused && step.error == EXDEV))
                return finish(step);
        }
    }
    const TrashFolder volume = TrashFolder::onVolume(TrashFolder::topFolderOf(folder));
    if (!volume.isUsable())
        return Unavailable;
    const Step step = moveInto(volume, entry, real, trashed);
    if (step.kind == Step::NoRoom || (step.kind == Step::Refused && step.error == EXDEV))
        return Unavailable;
    return finish(step);
}

Trash::Outcome Trash::deleteForGood(const QString &path, const FileIdentity &confirmed)
{
    ConfirmedEntry entry(path, confirmed);
    if (const Outcome checked = stillConfirmed(entry, path); checked != Done)
        return checked;
    if (::unlinkat(entry.folder(), entry.name().constData(), 0) != 0)
        throw EInOutError::fromErrno(errno, path);
    return Done;
}

Trash::PutBack Trash::putBack(const TrashedFile &trashed)
{
    const int error = renameNoReplaceAt(
        AT_FDCWD, trashed.filePath(), AT_FDCWD, NativeName::toNative(trashed.originalPath));
    if (error == EEXIST)
        return NameTaken;
    if (error != 0)
        throw EInOutError::fromErrno(error, trashed.originalPath);
    // Without its file the record would only show the Trash a file that is not there.
    ::unlink(trashed.infoPath().constData());
    return PutBackDone;
}

QByteArray Trash::nameInTrash(const QByteArray &name, int attempt)
{
    const qsizetype dot = name.lastIndexOf('.');
    const bool hasExtension = dot > 0 && name.size() - dot <= kMaxExtension;
    const QByteArray extension = hasExtension ? name.mid(dot) : QByteArray();
    QByteArray stem = name.left(name.size() - extension.size());
    const QByteArray number = attempt > 1 ? '.' + QByteArray::number(attempt) : QByteArray();
    // The record's name is this one and ".trashinfo": both must fit the system's limit.
    const qsizetype room = NAME_MAX - kInfoSuffix.size() - extension.size() - number.size();
    if (stem.size() > room) {
        // Cut before a character, never inside one, so a UTF-8 name stays UTF-8.
        qsizetype cut = room;
        while (cut > 0 && (uchar(stem.at(cut)) & 0xC0) == 0x80)
            --cut;
        stem.truncate(cut);
    }
    return stem + number + extension;
}

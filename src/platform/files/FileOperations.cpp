// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FileOperations.h"

#include "platform/errors/EInOutError.h"
#include "platform/files/ConfirmedEntry.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/NativePathParts.h"
#include "platform/files/RenameNoReplace.h"
#include "platform/names/NativeName.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "x/a.wav" and "x/./a.wav" or "x//a.wav" name one entry; a hard link under another name,
// or the same name in another folder, does not.
bool namesSameEntry(const QByteArray &from, const QByteArray &to)
{
    if (from == to)
        return true;
    const NativePathParts a = NativePathParts::split(from);
    const NativePathParts b = NativePathParts::split(to);
    // Paths ending in nothing, "." or ".." match only when their bytes are equal, which the first
    // test has already settled.
    if (a.name != b.name || a.name.isEmpty() || a.name == "." || a.name == "..")
        return false;
    struct stat folderA;
    struct stat folderB;
    // Following symbolic links here lets one folder reached by two routes match; a folder that
    // cannot be looked up counts as different.
    return ::stat(a.folder.constData(), &folderA) == 0
        && ::stat(b.folder.constData(), &folderB) == 0 && folderA.st_dev == folderB.st_dev
        && folderA.st_ino == folderB.st_ino;
}

} // namespace

void FileOperations::DeleteFile(const QString &path)
{
    // unlink() removes a symbolic link itself, not the file it points to.
    if (::unlink(NativeName::toNative(path).constData()) != 0)
        throw EInOutError::fromErrno(errno, path);
}

bool FileOperations::MoveFile(const QString &from, const QString &to, CopyProgress *progress)
{
    // The identity is taken only now, so it guards just the time from here to the rename. A
    // missing source gives an invalid identity, hence false, as do SourceChanged and Cancelled.
    return MoveConfirmed(from, FileIdentity::of(from), to, progress) == Done;
}

FileOperations::Outcome FileOperations::MoveConfirmed(
    const QString &from, const FileIdentity &confirmed, const QString &to, CopyProgress *progress)
{
    if (!confirmed.isValid())
        return Failed;
    ConfirmedEntry entry(from, confirmed);
    if (entry.state() == ConfirmedEntry::Changed)
        return SourceChanged;
    if (entry.state() != ConfirmedEntry::Same)
        return Failed;
    const QByteArray target = NativeName::toNative(to);
    // Must come before the rename, which refuses any existing target: moving "x/a.wav" to
    // "x/./a.wav" would otherwise fail with EEXIST.
    if (namesSameEntry(NativeName::toNative(from), target))
        return Done;
    // Only the source goes through the checked folder's descriptor; the target is looked up by its
    // path.
    const int error = renameNoReplaceAt(entry.folder(), entry.name(), AT_FDCWD, target);
    if (error == EXDEV)
        return moveAcrossVolumes(entry, target, progress);
    return error == 0 ? Done : Failed;
}

int FileOperations::RenameNoReplace(const QByteArray &from, const QByteArray &to)
{
    return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

int FileOperations::RenameByLink(const QByteArray &from, const QByteArray &to)
{
    return renameByLinkAt(AT_FDCWD, from, AT_FDCWD, to);
}

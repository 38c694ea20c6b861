// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/AtomicFileReplace.h"

#include "platform/files/TemporaryFile.h"
#include "platform/names/NativeName.h"
#include "platform/posix/RetryingIo.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The file that @p path names: a symbolic link is followed, so that the link stays.
QByteArray targetOf(const QByteArray &path)
{
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(path.constData(), nullptr), &std::free);
    return resolved ? QByteArray(resolved.get()) : path;
}

/// Writes @p bytes to @p fd, a new file that is to replace @p target, with the old file's
/// permissions and, where allowed, owner.
bool fillTemporary(int fd, const QByteArray &target, const QByteArray &bytes)
{
    struct stat old { };
    if (::stat(target.constData(), &old) == 0) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return false;
        // Only a privileged writer can hand the file back to its owner; others keep theirs,
        // and so does a privileged writer the file system refuses.
        if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) { }
    }
    return writeAll(fd, bytes.constData(), size_t(bytes.size()));
}

} // namespace

bool replaceFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = targetOf(NativeName::toNative(path));
    TemporaryFile file(target);
    if (!file.isOpen() || !fillTemporary(file.fd(), target, bytes))
        return false;
    int error = file.flushAndClose();
    if (error == 0)
        error = file.commit(true);
    errno = error;
    return error == 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/RegularFile.h"

#include <cerrno>
#include <fcntl.h>

namespace {

/// Lets go of @p fd and gives back @p error, which the closing must not overwrite.
int giveUp(UniqueFd &fd, int error)
{
    (void)fd.close();
    return error;
}

} // namespace

int RegularFile::openForReading(
    const QByteArray &path, Links links, UniqueFd &fd, struct stat &status)
{
    return openForReading(AT_FDCWD, path, links, fd, status);
}

int RegularFile::openForReading(
    int folder, const QByteArray &name, Links links, UniqueFd &fd, struct stat &status)
{
    // O_NONBLOCK: a named pipe opens at once instead of waiting for a writer; O_NOCTTY: a
    // terminal never becomes ours.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == RefuseLinks)
        flags |= O_NOFOLLOW;
    fd = UniqueFd(::openat(folder, name.constData(), flags));
    if (!fd.isOpen())
        return errno;
    if (::fstat(fd.get(), &status) != 0)
        return giveUp(fd, errno);
    if (!S_ISREG(status.st_mode))
        return giveUp(fd, kNotRegular);
    // Reads of a regular file wait for the disk, as they should, rather than fail with
    // EAGAIN where a file system honours the flag.
    const int current = ::fcntl(fd.get(), F_GETFL);
    if (current < 0 || ::fcntl(fd.get(), F_SETFL, current & ~O_NONBLOCK) != 0)
        return giveUp(fd, errno);
    return 0;
}

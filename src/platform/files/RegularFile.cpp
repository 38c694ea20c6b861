// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>

int RegularFile::openForReading(
    const QByteArray &path, Links links, UniqueFd &fd, struct stat &status)
{
    // O_NONBLOCK: a named pipe opens at once instead of waiting for a writer; O_NOCTTY: a
    // terminal never becomes ours.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == RefuseLinks)
        flags |= O_NOFOLLOW;
    fd = UniqueFd(::open(path.constData(), flags));
    if (!fd.isOpen())
        return errno;
    if (::fstat(fd.get(), &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode)) {
        fd.close();
        return NotRegular;
    }
    // Reads of a regular file wait for the disk, as they should.
    const int current = ::fcntl(fd.get(), F_GETFL);
    if (current < 0 || ::fcntl(fd.get(), F_SETFL, current & ~O_NONBLOCK) != 0)
        return errno;
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/RenameNoReplace.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int renameNoReplaceAt(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // A file system that does not know the flag says so in one of these ways. A plain
    // rename() would replace the target, so it is never the fallback.
    if (errno == EINVAL || errno == ENOSYS)
        return renameByLinkAt(fromFolder, from, toFolder, to);
    return errno;
}

int renameByLinkAt(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to)
{
    // Flags 0: a symbolic link is moved as itself, as rename() would.
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0)
        return errno;
    if (::unlinkat(fromFolder, from.constData(), 0) != 0) {
        const int error = errno;
        ::unlinkat(toFolder, to.constData(), 0);
        return error;
    }
    return 0;
}

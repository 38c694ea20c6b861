// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FolderAccess.h"

#include "platform/names/NativeName.h"
#include "platform/posix/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>

int FolderAccess::refusalOf(const QString &folder)
{
    if (folder.isEmpty())
        return ENOENT;
    UniqueFd dir(
        ::open(NativeName::toNative(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return errno;
    // Reading it is not enough: the lists also make it the current folder, which needs the
    // right to search it, and looking up "." in it asks for exactly that.
    UniqueFd inside(::openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return inside.get() < 0 ? errno : 0;
}

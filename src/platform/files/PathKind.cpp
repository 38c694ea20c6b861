// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/PathKind.h"

#include "platform/names/NativeName.h"

#include <cerrno>
#include <sys/stat.h>

PathKind PathKind::of(const QString &path)
{
    struct stat status { };
    if (::stat(NativeName::toNative(path).constData(), &status) != 0)
        return { Other, errno };
    if (S_ISDIR(status.st_mode))
        return { Folder, 0 };
    return { S_ISREG(status.st_mode) ? RegularFile : Other, 0 };
}

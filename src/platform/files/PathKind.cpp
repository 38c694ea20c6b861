// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/PathKind.h"

#include "platform/names/NativeName.h"

#include <cerrno>
#include <sys/stat.h>

// Takes kind, device and inode from a single stat() call, so they all describe the same thing at
// one moment.
PathKind PathKind::of(const QString &path)
{
    struct stat status { };
    // A symbolic link whose target is gone fails here too, with ENOENT.
    if (::stat(NativeName::toNative(path).constData(), &status) != 0)
        return { Other, errno, 0, 0 };
    const Kind kind = S_ISDIR(status.st_mode) ? Folder
        : S_ISREG(status.st_mode)             ? RegularFile
                                              : Other;
    return { kind, 0, quint64(status.st_dev), quint64(status.st_ino) };
}

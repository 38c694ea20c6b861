// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FileIdentity.h"

#include "platform/names/NativeName.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// Fills the identity from lstat, so a symbolic link gives its own inode, not its target's; any
// failure gives the default, invalid identity.
FileIdentity FileIdentity::of(const QString &path)
{
    struct stat entry;
    if (::lstat(NativeName::toNative(path).constData(), &entry) != 0)
        return {};
    return { quint64(entry.st_dev), quint64(entry.st_ino) };
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FileStamp.h"

#include <cerrno>

#include <sys/stat.h>

FileStamp FileStamp::of(const QByteArray &path)
{
    struct stat status { };
    // A failed stamp must carry a nonzero error, or it would pass for a successful one.
    if (::stat(path.constData(), &status) != 0)
        return FileStamp { errno ? errno : EIO };
    constexpr qint64 perSecond = 1000000000;
    // Times become whole nanoseconds: 2 s and 5 ns give 2000000005.
    return { 0, quint64(status.st_dev), quint64(status.st_ino),
        qint64(status.st_mtim.tv_sec) * perSecond + status.st_mtim.tv_nsec,
        qint64(status.st_ctim.tv_sec) * perSecond + status.st_ctim.tv_nsec,
        quint64(status.st_nlink), qint64(status.st_size) };
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/NativeFiles.h"

#include <cstdio>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace {

int removeBelowTop(const char *path, const struct stat *, int, struct FTW *where)
{
    return where->level == 0 ? 0 : ::remove(path);
}

} // namespace

bool NativeFiles::write(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

void NativeFiles::removeContents(const QByteArray &folder)
{
    ::nftw(folder.constData(), removeBelowTop, 16, FTW_DEPTH | FTW_PHYS);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/NativeFiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes, reads, lists and removes files through POSIX calls on byte paths, so that names reach
// the system without conversion from QString. removeContents() walks a folder with this function
// as its callback: level 0 is the folder itself, which stays, and a failed removal ends the walk.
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
    // A short write counts as a failure.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // Closing comes first in the test, so that it happens even after a failed write.
    return ::close(fd) == 0 && written;
}

QByteArray NativeFiles::read(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArrayLiteral("<missing>");
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

QList<QByteArray> NativeFiles::entries(const QByteArray &folder)
{
    QList<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(::opendir(folder.constData()), &::closedir);
    if (!listing)
        return names;
    while (const dirent *entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    // readdir() promises no order; sorting by bytes lets lists be compared.
    std::sort(names.begin(), names.end());
    return names;
}

// FTW_DEPTH visits a folder after its contents, when it is empty and can be removed; FTW_PHYS
// removes symbolic links without following them.
void NativeFiles::removeContents(const QByteArray &folder)
{
    ::nftw(folder.constData(), removeBelowTop, 16, FTW_DEPTH | FTW_PHYS);
}

bool NativeFiles::exists(const QByteArray &path)
{
    struct stat entry;
    // lstat() also finds a link whose target is gone.
    return ::lstat(path.constData(), &entry) == 0;
}

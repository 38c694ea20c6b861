// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/CurrentFolder.h"

#include "platform/names/NativeName.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

const QByteArray DeletedMark = " (deleted)";

} // namespace

CurrentFolder CurrentFolder::read()
{
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    if (path)
        return { NativeName::fromNative(QByteArray(path.get())), 0, QString() };
    const int err = errno;
    char buffer[PATH_MAX];
    // getcwd() has no name for a folder that was deleted, but the kernel still knows the
    // last one it had, and that is the name the user will recognise.
    const ssize_t length = ::readlink("/proc/self/cwd", buffer, sizeof buffer);
    QByteArray last = length > 0 ? QByteArray(buffer, length) : QByteArray();
    if (err == ENOENT && last.startsWith('/') && last.endsWith(DeletedMark)) {
        last.chop(DeletedMark.size());
        return { QString(), err, NativeName::fromNative(last) };
    }
    return { QString(), err, QString() };
}

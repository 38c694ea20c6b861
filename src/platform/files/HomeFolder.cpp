// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/HomeFolder.h"

#include "platform/names/NativeName.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

QString fromPasswordDatabase()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(size_t(size), '\0');
    passwd entry {};
    passwd *found = nullptr;
    // A buffer that proves too small is grown: some directories hold long entries.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
        && buffer.size() < (size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir)
        return QString();
    return NativeName::fromNative(QByteArray(found->pw_dir));
}

QString absoluteOrNothing(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

} // namespace

QString homeFolder()
{
    // A relative HOME would move with the current folder, which is no home at all. Its
    // bytes are kept as they are: a home named in Latin-1 is still the folder it names.
    const QString fromEnvironment = absoluteOrNothing(NativeName::fromNative(qgetenv("HOME")));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return absoluteOrNothing(fromPasswordDatabase());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FolderPath.h"

#include "platform/errors/EInOutError.h"
#include "platform/files/CurrentFolder.h"
#include "platform/names/NativeName.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

QString FolderPath::absolute(const QString &folder)
{
    // QDir::current() would decode the current folder's name and lose the bytes that are not
    // valid UTF-8; cleanPath() only works on the text.
    if (folder.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(folder);
    return QDir::cleanPath(child(current(), folder));
}

QString FolderPath::current()
{
    return CurrentFolder::read().path;
}

QString FolderPath::child(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool FolderPath::isWithin(const QString &folder, const QString &outer)
{
    if (!folder.startsWith(outer))
        return false;
    // "/media/usb" holds "/media/usb/x" but not "/media/usb2".
    return folder.size() == outer.size() || outer.endsWith(QLatin1Char('/'))
        || folder.at(outer.size()) == QLatin1Char('/');
}

int FolderPath::innermostHolding(const QStringList &outers, const QString &folder)
{
    int best = -1;
    for (int i = 0; i < outers.size(); ++i) {
        const bool longer = best < 0 || outers.at(i).size() > outers.at(best).size();
        if (longer && isWithin(folder, outers.at(i)))
            best = i;
    }
    return best;
}

void FolderPath::makeCurrent(const QString &folder)
{
    if (const int error = tryMakeCurrent(folder))
        throw EInOutError::fromErrno(error, folder);
}

int FolderPath::tryMakeCurrent(const QString &folder)
{
    // The checks and the name of a chdir() followed by getcwd(): symbolic links and ".."
    // resolved by the system, the right to search the folder, a folder and nothing else.
    const QByteArray wanted = NativeName::toNative(CurrentFolder::resolve(folder));
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(wanted.constData(), nullptr), &std::free);
    if (!resolved)
        return errno;
    struct stat status { };
    if (::stat(resolved.get(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (::faccessat(AT_FDCWD, resolved.get(), X_OK, AT_EACCESS) != 0)
        return errno;
    CurrentFolder::set(NativeName::fromNative(QByteArray(resolved.get())));
    return 0;
}

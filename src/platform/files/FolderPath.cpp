// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FolderPath.h"

#include "platform/errors/EInOutError.h"
#include "platform/names/NativeName.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <memory>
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
    std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    return path ? NativeName::fromNative(QByteArray(path.get())) : QString();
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
    return ::chdir(NativeName::toNative(folder).constData()) == 0 ? 0 : errno;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartFolder.h"

#include "platform/errors/SystemErrorText.h"
#include "platform/files/HomeFolder.h"
#include "platform/names/NativeName.h"
#include "platform/posix/UniqueFd.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

const QByteArray DeletedMark = " (deleted)";

/// 0 when @p folder can be listed and entered, else the errno of the refusal.
int refusalOf(const QString &folder)
{
    if (folder.isEmpty())
        return ENOENT;
    UniqueFd dir(
        ::open(NativeName::toNative(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return errno;
    // Reading it is not enough: the lists also make it the current folder, which needs the
    // right to search it, and looking up "." in it asks for exactly that.
    UniqueFd inside(::openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return inside.get() < 0 ? errno : 0;
}

QString reasonFor(int err)
{
    switch (err) {
    case ENOENT:
        return QStringLiteral("it does not exist");
    case ENOTDIR:
        return QStringLiteral("it is not a folder");
    default:
        return systemReason(err);
    }
}

StartFolder fallBack(const QString &wanted, const QString &reason)
{
    const QString what = wanted.isEmpty()
        ? QStringLiteral("the folder the program was started in")
        : QStringLiteral("the folder %1").arg(NativeName::forDisplay(wanted));
    const QString home = homeFolder();
    const bool homeShows = !home.isEmpty() && home != wanted && refusalOf(home) == 0;
    const QString folder = homeShows ? home : QStringLiteral("/");
    const QString instead = homeShows
        ? QStringLiteral("the home folder %1").arg(NativeName::forDisplay(home))
        : QStringLiteral("the root folder /");
    return { folder,
        QStringLiteral("Cannot open %1: %2; showing %3 instead").arg(what, reason, instead) };
}

} // namespace

StartFolder StartFolder::of(const QString &wanted)
{
    const int err = refusalOf(wanted);
    if (err == 0)
        return { wanted, QString() };
    return fallBack(wanted, reasonFor(err));
}

StartFolder StartFolder::current()
{
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    if (path)
        return of(NativeName::fromNative(QByteArray(path.get())));
    const int err = errno;
    char buffer[PATH_MAX];
    // getcwd() has no name for a folder that was deleted, but the kernel still knows the
    // last one it had, and that is the name the user will recognise.
    const ssize_t length = ::readlink("/proc/self/cwd", buffer, sizeof buffer);
    QByteArray last = length > 0 ? QByteArray(buffer, length) : QByteArray();
    if (err == ENOENT && last.startsWith('/') && last.endsWith(DeletedMark)) {
        last.chop(DeletedMark.size());
        return fallBack(NativeName::fromNative(last), QStringLiteral("it has been deleted"));
    }
    return fallBack(QString(), reasonFor(err));
}

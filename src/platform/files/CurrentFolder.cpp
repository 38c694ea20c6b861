// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/CurrentFolder.h"

#include "platform/names/NativeName.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kDeletedMark = " (deleted)";

/// What the program set, and where the process's working folder was right after.
struct State {
    QString folder;
    QByteArray processFolderThen;
    bool isSet = false;
};

State &state()
{
    static State current;
    return current;
}

/// The process's working folder; empty when the system cannot tell it.
QByteArray processFolder()
{
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    return path ? QByteArray(path.get()) : QByteArray();
}

CurrentFolder processCurrentFolder()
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
    if (err == ENOENT && last.startsWith('/') && last.endsWith(kDeletedMark)) {
        last.chop(kDeletedMark.size());
        return { QString(), err, NativeName::fromNative(last) };
    }
    return { QString(), err, QString() };
}

} // namespace

CurrentFolder CurrentFolder::read()
{
    State &current = state();
    // Whoever moved the process after us meant its new folder to be the current one.
    if (current.isSet && processFolder() != current.processFolderThen)
        current.isSet = false;
    if (!current.isSet)
        return processCurrentFolder();
    struct stat status { };
    if (::stat(NativeName::toNative(current.folder).constData(), &status) != 0 && errno == ENOENT)
        return { QString(), ENOENT, current.folder };
    return { current.folder, 0, QString() };
}

void CurrentFolder::set(const QString &folder)
{
    State &current = state();
    current.folder = folder;
    current.isSet = true;
    // Only the root cannot be unmounted; the process's own folder is never looked at again
    // for a path of the user's.
    if (processFolder() != "/")
        (void)::chdir("/");
    current.processFolderThen = processFolder();
}

QString CurrentFolder::resolve(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    const CurrentFolder current = read();
    // A folder deleted meanwhile still stands under its last name, so that the system
    // answers "no such file" as it did for the process's own folder, instead of taking a
    // file of the same name from somewhere else.
    const QString folder = current.path.isEmpty() ? current.deletedPath : current.path;
    if (folder.isEmpty())
        return path;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + path;
    return folder + QLatin1Char('/') + path;
}

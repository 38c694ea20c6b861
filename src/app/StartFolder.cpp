// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartFolder.h"

#include "platform/errors/SystemErrorText.h"
#include "platform/files/CurrentFolder.h"
#include "platform/files/FolderAccess.h"
#include "platform/files/HomeFolder.h"
#include "platform/names/NativeName.h"

#include <cerrno>

namespace {

// Picks the folder the lists open on and words the warning when it is not the one wanted. Both
// entry points test a folder with FolderAccess::refusalOf, where 0 means it can be shown; a
// refusal becomes a short reason that fallBack builds into one sentence. An empty warning marks
// success.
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
    // A home folder equal to the wanted one is skipped, as it has just failed. The root is taken
    // without a test, so there is always an answer.
    const bool homeShows = !home.isEmpty() && home != wanted && FolderAccess::refusalOf(home) == 0;
    const QString folder = homeShows ? home : QStringLiteral("/");
    const QString instead = homeShows
        ? QStringLiteral("the home folder %1").arg(NativeName::forDisplay(home))
        : QStringLiteral("the root folder /");
    // One arg call fills all three places in a single pass, so a folder name containing "%2" stays
    // as it is.
    return { folder,
        QStringLiteral("Cannot open %1: %2; showing %3 instead").arg(what, reason, instead) };
}

} // namespace

StartFolder StartFolder::of(const QString &wanted)
{
    const int err = FolderAccess::refusalOf(wanted);
    if (err == 0)
        return { wanted, QString() };
    return fallBack(wanted, reasonFor(err));
}

StartFolder StartFolder::current()
{
    const CurrentFolder here = CurrentFolder::read();
    // A known path may still be unreadable, so it is tested like any other.
    if (!here.path.isEmpty())
        return of(here.path);
    if (!here.deletedPath.isEmpty())
        return fallBack(here.deletedPath, QStringLiteral("it has been deleted"));
    return fallBack(QString(), reasonFor(here.error));
}

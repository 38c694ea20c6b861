// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/launch/RzLauncher.h"

#include "platform/errors/ErrorCodes.h"
#include "platform/errors/LaunchError.h"
#include "platform/files/FolderPath.h"
#include "platform/files/PathKind.h"
#include "platform/forms/Timer.h"
#include "platform/names/NativeName.h"
#include "platform/posix/ChildReaper.h"
#include "platform/posix/ProcessSpawn.h"

#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPollMilliseconds = 1000;

/// Relative paths are taken against the current folder now, before the new process
/// changes its folder and would read them differently. Every path handed on thus starts
/// with "/", so no name that starts with "-" can be taken for an option.
QString absolute(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return FolderPath::child(FolderPath::current(), path);
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

/// Why @p path cannot be reached, as the errno the start would have failed with: a missing
/// file in an existing folder is ENOENT, a missing folder on the way ENOTDIR.
int missingPathError(const QString &path, int err)
{
    if (err == ENOENT && !PathKind::isFolder(folderOf(path)))
        return ENOTDIR;
    return err;
}

} // namespace

TRzLauncher::TRzLauncher(QObject *parent)
    : QObject(parent)
    , m_pollTimer(new TTimer(this))
{
    m_pollTimer->setInterval(kPollMilliseconds);
    connect(m_pollTimer, &TTimer::Timer, this, &TRzLauncher::Poll);
}

TRzLauncher::~TRzLauncher()
{
    // Editors go on running; whoever outlives us still gets collected when it ends.
    ChildReaper::adopt(m_running);
}

void TRzLauncher::Launch()
{
    if (ProgramName.isEmpty())
        throw ELaunchError::fromErrno(ENOENT);
    QString folder = absolute(StartDir);
    if (!folder.isEmpty() && !PathKind::isFolder(folder))
        throw ELaunchError::fromErrno(ENOTDIR);
    // Without a folder of its own the program starts in ours: the program's current folder
    // is its own state, not the process's working folder, which a child would inherit.
    if (folder.isEmpty() && PathKind::isFolder(FolderPath::current()))
        folder = FolderPath::current();

    if (!ProgramName.contains(QLatin1Char('/'))) {
        startProgram(ProgramName, true, folder);
        return;
    }
    const QString program = absolute(ProgramName);
    const QByteArray encoded = NativeName::toNative(program);
    struct stat info { };
    if (::stat(encoded.constData(), &info) != 0)
        throw ELaunchError::fromErrno(missingPathError(program, errno));
    if (S_ISDIR(info.st_mode) || ::access(encoded.constData(), X_OK) != 0)
        openDocument(program, folder);
    else
        startProgram(program, false, folder);
}

void TRzLauncher::startProgram(const QString &program, bool searchPath, const QString &folder)
{
    const QByteArray encoded = NativeName::toNative(program);
    QList<QByteArray> arguments { encoded };
    if (!Parameters.isEmpty())
        arguments.append(NativeName::toNative(Parameters));
    int error = 0;
    const pid_t pid
        = spawnProcess(encoded, arguments, NativeName::toNative(folder), searchPath, &error);
    if (pid < 0)
        throw ELaunchError::fromErrno(error);
    started(pid);
}

void TRzLauncher::openDocument(const QString &document, const QString &folder)
{
    // The desktop's opener takes the document alone; there is no program to hand the
    // parameters to.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        throw ELaunchError(LaunchErrorCode::NoAssociation);
    const QByteArray encoded = NativeName::toNative(opener);
    int error = 0;
    const pid_t pid = spawnProcess(encoded, { encoded, NativeName::toNative(document) },
        NativeName::toNative(folder), false, &error);
    if (pid < 0)
        throw ELaunchError(LaunchErrorCode::NoAssociation);
    started(pid);
}

void TRzLauncher::started(pid_t pid)
{
    m_running.push_back(pid);
    m_watched = pid;
    m_pollTimer->setEnabled(true);
}

void TRzLauncher::Poll()
{
    // Every started process is collected, not only the one watched, so none is left
    // behind as a zombie when the user opens several editors in a row.
    bool watchedEnded = false;
    std::erase_if(m_running, [this, &watchedEnded](pid_t pid) {
        if (!ChildReaper::reapIfEnded(pid))
            return false;
        watchedEnded = watchedEnded || pid == m_watched;
        return true;
    });
    if (m_running.empty())
        m_pollTimer->setEnabled(false);
    if (watchedEnded) {
        m_watched = 0;
        Q_EMIT Finished();
    }
}

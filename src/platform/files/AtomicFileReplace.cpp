#include "platform/files/AtomicFileReplace.h"

#include "platform/posix/RetryingIo.h"
#include "platform/posix/UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    return path;
}

/// Creates a new file next to @p target under a name nobody else uses.
int createTemporary(const QString &target, QByteArray *name)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = info.absolutePath() + QLatin1String("/.") + info.fileName()
            + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate(), 36);
        *name = QFile::encodeName(candidate);
        // 0666 lets the umask decide a new file's permissions, as for any other file.
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool fillTemporary(int fd, const QByteArray &target, const QByteArray &bytes)
{
    struct stat old { };
    if (::stat(target.constData(), &old) == 0) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return false;
        // Only a privileged writer can hand the file back to its owner; others keep theirs.
        if (::geteuid() == 0)
            (void)::fchown(fd, old.st_uid, old.st_gid);
    }
    return writeAll(fd, bytes.constData(), size_t(bytes.size())) && ::fsync(fd) == 0;
}

void syncFolderOf(const QByteArray &target)
{
    // Makes the rename itself durable; a folder that cannot be opened is no failure.
    const QByteArray folder
        = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    UniqueFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        (void)::fsync(dir.get());
}

} // namespace

bool replaceFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(targetOf(path));
    QByteArray temporary;
    UniqueFd fd(createTemporary(QFile::decodeName(target), &temporary));
    if (fd.get() < 0)
        return false;
    const bool written = fillTemporary(fd.get(), target, bytes) && fd.close() == 0
        && ::rename(temporary.constData(), target.constData()) == 0;
    if (!written) {
        const int saved = errno;
        ::unlink(temporary.constData());
        errno = saved;
        return false;
    }
    syncFolderOf(target);
    return true;
}

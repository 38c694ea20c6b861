#include "platform/files/AtomicFileReplace.h"

#include "platform/files/NativeName.h"
#include "platform/posix/RetryingIo.h"
#include "platform/posix/UniqueFd.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The file that @p path names: a symbolic link is followed, so that the link stays.
QByteArray targetOf(const QByteArray &path)
{
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(path.constData(), nullptr), &std::free);
    return resolved ? QByteArray(resolved.get()) : path;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

/// Creates a new file next to @p target under a name nobody else uses.
int createTemporary(const QByteArray &target, QByteArray *name)
{
    const QByteArray folder = folderOf(target);
    const QByteArray file = target.mid(target.lastIndexOf('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = folder + "/." + file + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36);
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
    UniqueFd dir(::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        (void)::fsync(dir.get());
}

} // namespace

bool replaceFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = targetOf(NativeName::toNative(path));
    QByteArray temporary;
    UniqueFd fd(createTemporary(target, &temporary));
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

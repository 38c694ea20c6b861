#include "platform/files/FileOperations.h"

#include "platform/posix/RetryingIo.h"
#include "platform/posix/UniqueFd.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t MoveBufferSize = 64 * 1024;

/// Removes a file created under a temporary name unless it has been given its final name.
class TemporaryName {
public:
    explicit TemporaryName(QByteArray path)
        : m_path(std::move(path))
    {
    }
    ~TemporaryName()
    {
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    TemporaryName(const TemporaryName &) = delete;
    TemporaryName &operator=(const TemporaryName &) = delete;

    const QByteArray &path() const { return m_path; }
    void keep() { m_path.clear(); }

private:
    QByteArray m_path;
};

bool copyContents(int in, int out)
{
    const auto buffer = std::make_unique<char[]>(MoveBufferSize);
    for (;;) {
        const ssize_t got = readRetrying(in, buffer.get(), MoveBufferSize);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(out, buffer.get(), size_t(got)))
            return false;
    }
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

void flushFolder(const QByteArray &folder)
{
    // Makes the new name itself durable on a stick pulled right after the move; a file
    // system that cannot flush a folder has nothing more to lose here.
    UniqueFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.isOpen())
        ::fsync(dir.get());
}

} // namespace

// Another volume cannot take the file by a rename, so the bytes travel: into a fresh name
// in the target folder, flushed, given the final name without replacing anything, and only
// then is the source removed. Any failure on the way leaves the source as the only copy.
bool FileOperations::moveAcrossVolumes(const QByteArray &from, const QByteArray &to)
{
    struct stat source;
    // Only plain files travel: copying would turn a symbolic link into a file.
    if (::lstat(from.constData(), &source) != 0 || !S_ISREG(source.st_mode))
        return false;
    // Refuses an existing name before copying what may be gigabytes; the final rename
    // refuses again for a name that turns up meanwhile.
    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0 || errno != ENOENT)
        return false;

    UniqueFd in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (!in.isOpen())
        return false;
    QByteArray pattern = folderOf(to) + "/.tunewren-XXXXXX";
    UniqueFd out(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!out.isOpen())
        return false;
    TemporaryName temporary(pattern);

    if (!copyContents(in.get(), out.get()))
        return false;
    // A moved file keeps its permissions and times where the target file system can hold
    // them (FAT cannot, and that is no reason to fail).
    ::fchmod(out.get(), source.st_mode & 07777);
    const struct timespec times[2] = { source.st_atim, source.st_mtim };
    ::futimens(out.get(), times);
    if (::fsync(out.get()) != 0 || out.close() != 0)
        return false;
    if (RenameNoReplace(temporary.path(), to) != 0)
        return false;
    temporary.keep();
    flushFolder(folderOf(to));

    if (::unlink(from.constData()) != 0) {
        // The source cannot go, so the move did not happen: take the copy back.
        ::unlink(to.constData());
        return false;
    }
    return true;
}

#include "platform/files/FileOperations.h"

#include "platform/errors/EInOutError.h"
#include "platform/errors/ErrorCodes.h"
#include "platform/files/NativeName.h"
#include "platform/posix/RetryingIo.h"
#include "platform/posix/UniqueFd.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void FileOperations::CopyFileInBlocks(const QString &source, const QString &destination)
{
    const QByteArray sourceName = NativeName::toNative(source);
    const QByteArray destinationName = NativeName::toNative(destination);

    // Read-only: the copy never writes to its source, and a write-protected file copies.
    UniqueFd in(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC));
    if (!in.isOpen())
        throw EInOutError::fromErrno(errno, source);
    struct stat from;
    if (::fstat(in.get(), &from) != 0)
        throw EInOutError::fromErrno(errno, source);

    // Nothing here stops a second open of the source for writing, and emptying the
    // destination would then wipe the source. So the destination is compared with the
    // source before it is created or emptied, by identity, which also catches a hard link
    // and a symbolic link. This first look lets a read-only source be refused as itself
    // rather than as a protected file.
    struct stat existing;
    if (::stat(destinationName.constData(), &existing) == 0 && sameFile(existing, from))
        throw EInOutError(IoErrorCode::SharingViolation);
    // Opened without truncation so that the file actually opened can be checked once more
    // (the name may have changed hands since the look above) before it is emptied.
    UniqueFd out(::open(destinationName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!out.isOpen())
        throw EInOutError::fromErrno(errno, destination);
    struct stat opened;
    if (::fstat(out.get(), &opened) != 0)
        throw EInOutError::fromErrno(errno, destination);
    if (sameFile(opened, from))
        throw EInOutError(IoErrorCode::SharingViolation);
    if (::ftruncate(out.get(), 0) != 0)
        throw EInOutError::fromErrno(errno, destination);

    std::array<char, CopyBlockSize> buffer;
    ssize_t read;
    do {
        read = readRetrying(in.get(), buffer.data(), buffer.size());
        if (read < 0)
            throw EInOutError::fromErrno(errno, source);
        const ssize_t written = writeOnce(out.get(), buffer.data(), size_t(read));
        if (written < 0)
            throw EInOutError::fromErrno(errno, destination);
        // The system took only part of the block without saying why: the disk is full.
        if (written != read)
            throw EInOutError(IoErrorCode::DiskFull);
    } while (read != 0);

    if (const int error = in.close())
        throw EInOutError::fromErrno(error, source);
    if (const int error = out.close())
        throw EInOutError::fromErrno(error, destination);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FileOperations.h"

#include "platform/errors/EInOutError.h"
#include "platform/errors/ErrorCodes.h"
#include "platform/files/ConfirmedEntry.h"
#include "platform/files/CopyProgress.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/TemporaryFile.h"
#include "platform/names/NativeName.h"
#include "platform/posix/RegularFile.h"
#include "platform/posix/RetryingIo.h"
#include "platform/posix/UniqueFd.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool FileOperations::WouldReplace(const QString &source, const QString &destination)
{
    const QByteArray there = NativeName::toNative(destination);
    struct stat entry;
    if (::lstat(there.constData(), &entry) != 0)
        return false;
    struct stat target;
    struct stat from;
    return ::stat(there.constData(), &target) != 0
        || ::stat(NativeName::toNative(source).constData(), &from) != 0 || !sameFile(target, from);
}

bool FileOperations::CopyFileInBlocks(
    const QString &source, const QString &destination, Existing existing, CopyProgress *progress)
{
    return copyInBlocks(source, nullptr, destination, existing, nullptr, progress) == Done;
}

FileOperations::Outcome FileOperations::CopyConfirmed(const QString &source,
    const FileIdentity &confirmed, const QString &destination, const FileIdentity &replaced,
    CopyProgress *progress)
{
    return copyInBlocks(source, &confirmed, destination,
        replaced.isValid() ? ReplaceExisting : KeepExisting,
        replaced.isValid() ? &replaced : nullptr, progress);
}

FileOperations::Outcome FileOperations::copyInBlocks(const QString &source,
    const FileIdentity *confirmed, const QString &destination, Existing existing,
    const FileIdentity *replaced, CopyProgress *progress)
{
    const QByteArray sourceName = NativeName::toNative(source);
    const QByteArray destinationName = NativeName::toNative(destination);

    // Read-only: the copy never writes to its source, and a write-protected file copies.
    UniqueFd in;
    struct stat from;
    int opened = 0;
    // Through the folder the confirmed name is in, and only while it still stands for the
    // file the user chose.
    std::optional<ConfirmedEntry> entry;
    if (confirmed) {
        entry.emplace(source, *confirmed);
        if (entry->state() == ConfirmedEntry::Changed)
            return SourceChanged;
        if (entry->state() == ConfirmedEntry::Unreadable)
            throw EInOutError::fromErrno(entry->error(), source);
        opened = entry->openForReading(RegularFile::FollowLinks, in, from);
        if (opened == 0 && entry->recheck() != ConfirmedEntry::Same)
            return SourceChanged;
    } else {
        opened = RegularFile::openForReading(sourceName, RegularFile::FollowLinks, in, from);
    }
    if (opened == RegularFile::kNotRegular)
        throw EInOutError::notRegularFile(NativeName::forDisplay(source));
    if (opened != 0)
        throw EInOutError::fromErrno(opened, source);

    // Copying a file onto itself would at best change nothing; it is refused by identity,
    // which also catches a hard link, a symbolic link and another spelling of the path.
    struct stat there;
    const bool replacing = ::stat(destinationName.constData(), &there) == 0;
    if (replacing && sameFile(there, from))
        throw EInOutError(IoErrorCode::SharingViolation);
    if (replacing && S_ISDIR(there.st_mode))
        throw EInOutError::fromErrno(EISDIR, destination);
    // The rename at the end would replace a write-protected file as readily as any other,
    // but the user protected it: it is still refused, as writing into it would be.
    if (replacing && S_ISREG(there.st_mode)) {
        UniqueFd probe(::open(destinationName.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
        if (!probe.isOpen())
            throw EInOutError::fromErrno(errno, destination);
    }

    TemporaryFile copy(destinationName);
    if (!copy.isOpen())
        throw EInOutError::fromErrno(errno, destination);
    // A replaced file keeps its permissions, as it did when it was written over in place.
    if (replacing && S_ISREG(there.st_mode))
        (void)::fchmod(copy.fd(), there.st_mode & 07777);
    if (progress)
        progress->total = from.st_size;

    std::array<char, kCopyBlockSize> buffer;
    ssize_t read;
    do {
        if (progress && progress->cancelled)
            return Cancelled;
        read = readRetrying(in.get(), buffer.data(), buffer.size());
        if (read < 0)
            throw EInOutError::fromErrno(errno, source);
        const ssize_t written = writeOnce(copy.fd(), buffer.data(), size_t(read));
        if (written < 0)
            throw EInOutError::fromErrno(errno, destination);
        // The system took only part of the block without saying why: the disk is full.
        if (written != read)
            throw EInOutError(IoErrorCode::DiskFull);
        if (progress)
            progress->done += written;
    } while (read != 0);

    if (const int error = in.close())
        throw EInOutError::fromErrno(error, source);
    if (const int error = copy.flushAndClose())
        throw EInOutError::fromErrno(error, destination);
    if (progress && progress->cancelled)
        return Cancelled;
    const int error
        = replaced ? copy.commitReplacing(*replaced) : copy.commit(existing == ReplaceExisting);
    if (error == TemporaryFile::kReplacedChanged)
        return ReplacedChanged;
    if (error != 0)
        throw EInOutError::fromErrno(error, destination);
    return Done;
}

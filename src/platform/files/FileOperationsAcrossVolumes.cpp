// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FileOperations.h"

#include "platform/files/ConfirmedEntry.h"
#include "platform/files/CopyProgress.h"
#include "platform/files/TemporaryFile.h"
#include "platform/posix/RegularFile.h"
#include "platform/posix/RetryingIo.h"
#include "platform/posix/UniqueFd.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMoveBufferSize = 64 * 1024;

/// Copies what is left of @p in to @p out; false on a refused step or when cancelled.
bool copyContents(int in, int out, CopyProgress *progress)
{
    const auto buffer = std::make_unique<char[]>(kMoveBufferSize);
    for (;;) {
        if (progress && progress->cancelled)
            return false;
        const ssize_t got = readRetrying(in, buffer.get(), kMoveBufferSize);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writeAll(out, buffer.get(), size_t(got)))
            return false;
        if (progress)
            progress->done += got;
    }
}

} // namespace

// Another volume cannot take the file by a rename, so the bytes travel: into an unnamed
// file in the target folder, flushed, given the final name without replacing anything, and
// only then is the source removed. Any failure on the way leaves the source as the only copy.
FileOperations::Outcome FileOperations::moveAcrossVolumes(
    ConfirmedEntry &from, const QByteArray &to, CopyProgress *progress)
{
    // Only plain files travel: copying would turn a symbolic link into a file, and a named
    // pipe or a device has no end to copy.
    UniqueFd in;
    struct stat source;
    if (from.openForReading(RegularFile::RefuseLinks, in, source) != 0)
        return Failed;
    // What was opened is what the user confirmed, not a file swapped in since the check.
    if (from.recheck() != ConfirmedEntry::Same)
        return SourceChanged;
    // Refuses an existing name before copying what may be gigabytes; the final link
    // refuses again for a name that turns up meanwhile.
    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0 || errno != ENOENT)
        return Failed;

    TemporaryFile copy(to);
    if (!copy.isOpen())
        return Failed;
    if (progress)
        progress->total = source.st_size;
    if (!copyContents(in.get(), copy.fd(), progress))
        return progress && progress->cancelled ? Cancelled : Failed;
    // A moved file keeps its permissions and times where the target file system can hold
    // them (FAT cannot, and that is no reason to fail).
    ::fchmod(copy.fd(), source.st_mode & 07777);
    const struct timespec times[2] = { source.st_atim, source.st_mtim };
    ::futimens(copy.fd(), times);
    if (copy.flushAndClose() != 0)
        return Failed;
    if (progress && progress->cancelled)
        return Cancelled;
    if (copy.commit(false) != 0)
        return Failed;

    // Another program may have renamed the source away while its bytes travelled: then the
    // copy goes again and the file stays where that program put it.
    const ConfirmedEntry::State state = from.recheck();
    if (state != ConfirmedEntry::Same
        || ::unlinkat(from.folder(), from.name().constData(), 0) != 0) {
        // The source cannot go, so the move did not happen: take the copy back.
        copy.withdraw();
        return state == ConfirmedEntry::Changed ? SourceChanged : Failed;
    }
    return Done;
}

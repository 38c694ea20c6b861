#pragma once

#include "platform/errors/ErrorCodes.h"

class QByteArray;
class QString;

/// The file operations behind the file commands. None of them ever replaces a file the
/// user did not name, and each is either done or reported.
class FileOperations {
public:
    /// Bytes per block of CopyFileInBlocks(); one fixed buffer of this size serves every block.
    static constexpr int CopyBlockSize = 2048;

    /// Deletes the file at @p path. Raises EInOutError when the system refuses.
    static void DeleteFile(const QString &path);

    /// Moves the file at @p from to @p to, which may lie in another folder or on another
    /// volume. Returns false, with the file left where it was, when anything exists at
    /// @p to or the system refuses. A target naming the very same entry counts as done.
    static bool MoveFile(const QString &from, const QString &to);

    /// Copies the bytes of @p source into @p destination, which is created or emptied, in
    /// blocks of CopyBlockSize. Raises EInOutError at the first refused open, read, write or
    /// close; IoErrorCode::SharingViolation, before anything is touched, when @p destination names
    /// the source itself; IoErrorCode::DiskFull ("Disk full") when a write takes fewer bytes than
    /// given. What was written before a failure stays in the destination.
    static void CopyFileInBlocks(const QString &source, const QString &destination);

    /// Renames @p from to @p to only if nothing exists at @p to: 0 or the errno. Falls back
    /// to RenameByLink() where the file system cannot refuse within the rename itself.
    static int RenameNoReplace(const QByteArray &from, const QByteArray &to);
    /// The fallback: a hard link under the new name, which the system refuses when the name
    /// exists, then the old name removed. 0 or the errno; on failure both names are as before.
    static int RenameByLink(const QByteArray &from, const QByteArray &to);

private:
    static bool moveAcrossVolumes(const QByteArray &from, const QByteArray &to);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/errors/ErrorCodes.h"

class ConfirmedEntry;
class FileIdentity;
class QByteArray;
class QString;
struct CopyProgress;

/// The file operations behind the file commands. None of them ever replaces a file the
/// user did not name, and each is either done or reported.
class FileOperations {
public:
    /// Bytes per block of CopyFileInBlocks(); one fixed buffer of this size serves every block.
    static constexpr int kCopyBlockSize = 2048;

    /// Deletes the file at @p path. Raises EInOutError when the system refuses.
    static void DeleteFile(const QString &path);

    /// Moves the file at @p from to @p to, which may lie in another folder or on another
    /// volume. Returns false, with the file left where it was, when anything exists at
    /// @p to or the system refuses. A target naming the very same entry counts as done.
    /// Across volumes only a regular file moves, and @p progress, when given, follows the
    /// copy and can cancel it (false then, with the file where it was).
    static bool MoveFile(const QString &from, const QString &to, CopyProgress *progress = nullptr);

    /// What a copy does with a file already at its destination.
    enum Existing {
        ReplaceExisting, ///< the copy takes its place, keeping its permissions
        KeepExisting, ///< the copy is refused (EEXIST), also for a file that turns up meanwhile
    };

    /// Copies the bytes of @p source, which must be a regular file, to @p destination in
    /// blocks of CopyBlockSize. The bytes go to a hidden file beside the destination, are
    /// flushed and only then take the destination's name, so the destination folder holds
    /// either what it held before or the whole copy. Raises EInOutError at the first refused
    /// step (the temporary file is then gone); IoErrorCode::NotRegularFile for a source that
    /// is no regular file; IoErrorCode::SharingViolation, before anything is touched, when
    /// @p destination names the source itself; IoErrorCode::DiskFull ("Disk full") when a
    /// write takes fewer bytes than given. @p progress, when given, is kept up to date and
    /// asked after every block whether to stop; false means the copy was cancelled and
    /// left nothing behind.
    [[nodiscard]] static bool CopyFileInBlocks(const QString &source, const QString &destination,
        Existing existing = ReplaceExisting, CopyProgress *progress = nullptr);

    /// How a command on the file the user confirmed ended.
    enum Outcome {
        Done,
        Failed, ///< the system refused; the file is where it was
        Cancelled, ///< the user stopped it; nothing changed
        SourceChanged, ///< the name no longer stands for the confirmed file: nothing done
        ReplacedChanged, ///< another file took the place of the one to replace: nothing done
    };

    /// MoveFile() for the file @p confirmed, which @p from named when the user chose it:
    /// SourceChanged, with nothing moved, when another program has put another file (or
    /// nothing) under that name since. The file is acted on through its folder's
    /// descriptor, so neither a rename of the folder nor a swap after the check redirects
    /// the move.
    static Outcome MoveConfirmed(const QString &from, const FileIdentity &confirmed,
        const QString &to, CopyProgress *progress = nullptr);

    /// CopyFileInBlocks() for the file @p confirmed, which @p source named when the user
    /// chose it: SourceChanged when another file (or nothing) has that name now. A valid
    /// @p replaced is the file at @p destination the user agreed to replace; it alone is
    /// replaced (ReplacedChanged, nothing touched, when another took its place). Without
    /// it an existing name is refused (EEXIST). Raises EInOutError as CopyFileInBlocks().
    [[nodiscard]] static Outcome CopyConfirmed(const QString &source, const FileIdentity &confirmed,
        const QString &destination, const FileIdentity &replaced, CopyProgress *progress = nullptr);

    /// Whether a copy of @p source to @p destination would take the place of something
    /// there: true for any entry but the source itself, which the copy refuses instead.
    static bool WouldReplace(const QString &source, const QString &destination);

    /// Renames @p from to @p to only if nothing exists at @p to: 0 or the errno. Falls back
    /// to RenameByLink() where the file system cannot refuse within the rename itself.
    /// renameNoReplaceAt() (RenameNoReplace.h) for two paths.
    static int RenameNoReplace(const QByteArray &from, const QByteArray &to);
    /// The fallback: a hard link under the new name, which the system refuses when the name
    /// exists, then the old name removed. 0 or the errno; on failure both names are as before.
    /// renameByLinkAt() (RenameNoReplace.h) for two paths.
    static int RenameByLink(const QByteArray &from, const QByteArray &to);

private:
    static Outcome copyInBlocks(const QString &source, const FileIdentity *confirmed,
        const QString &destination, Existing existing, const FileIdentity *replaced,
        CopyProgress *progress);
    static Outcome moveAcrossVolumes(
        ConfirmedEntry &from, const QByteArray &to, CopyProgress *progress);
};

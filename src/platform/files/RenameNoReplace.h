// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QByteArray;

// The one rename that never replaces, under every step that gives a file a name that
// must not be taken already: a move, a file sent to the Trash or put back, a temporary
// file given its final name. Linux's own rename() replaces whatever has the new name, so
// none of them may use it. It includes nothing else of this folder, so that everything
// here can stand on it.

/// Renames @p from in the open folder @p fromFolder (or AT_FDCWD) to @p to in @p toFolder
/// only if nothing has that name there: 0 or the errno (EEXIST for a taken name). Falls
/// back to renameByLinkAt() where the file system cannot refuse within the rename itself.
int renameNoReplaceAt(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to);

/// The fallback: a hard link under the new name, which the system refuses when the name
/// exists, then the old name removed. 0 or the errno; on failure both names are as before.
int renameByLinkAt(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// What a path leads to, its symbolic links followed: enough to tell a folder to go to from
/// a file to pick, and both from a pipe or a device that is neither.
struct PathKind {
    enum Kind { Folder, RegularFile, Other };

    Kind kind = Other;
    /// The errno of a path the system will not look at (missing, no permission on the way);
    /// kind is then Other.
    int error = 0;

    /// Looks at @p path (a name that keeps its bytes, see NativeName).
    static PathKind of(const QString &path);
    /// Whether @p path leads to a folder.
    static bool isFolder(const QString &path) { return of(path).kind == Folder; }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

/// What a path leads to, its symbolic links followed: enough to tell a folder to go to from
/// a file to pick, and both from a pipe or a device that is neither.
struct PathKind {
    enum Kind { Folder, RegularFile, Other };

    Kind kind = Other;
    /// The errno of a path the system will not look at (missing, no permission on the way);
    /// kind is then Other.
    int error = 0;
    /// Which one it is, to tell it from another put under the same path later (a volume
    /// mounted over it, a folder replaced); both 0 when error is set.
    quint64 device = 0;
    quint64 inode = 0;

    /// Looks at @p path (a name that keeps its bytes, see NativeName).
    static PathKind of(const QString &path);
    /// Whether @p path leads to a folder.
    static bool isFolder(const QString &path) { return of(path).kind == Folder; }
    /// Whether both name the very same thing.
    bool isSameAs(const PathKind &other) const
    {
        return error == 0 && other.error == 0 && device == other.device && inode == other.inode;
    }
};

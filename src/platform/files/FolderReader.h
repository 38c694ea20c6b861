// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

class FileMask;

/// Reads one folder straight from the system, fast enough for folders of a hundred
/// thousand entries. Hidden entries (names starting with ".") are never returned; names
/// come as the system stores them (NativeName keeps every byte), sorted without regard to
/// letter case.
class FolderReader {
public:
    /// The files of @p folder that match @p mask; symbolic links to files count as files.
    /// Raises EInOutError when the folder cannot be read.
    static std::vector<QString> files(const QString &folder, const FileMask &mask);
    /// The sub-folders of @p folder, symbolic links to folders included, without "." and "..".
    /// Raises EInOutError when the folder cannot be read.
    static std::vector<QString> subFolders(const QString &folder);
};

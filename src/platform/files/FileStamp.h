// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

/// What one stat(2) tells of whether a file or folder is still the one looked at before,
/// unchanged: which entry it is (device and inode) and what a change to it moves. The
/// status change time is among them because every write moves it, also where the writer
/// puts the modification time back (rsync --inplace, cp -p over an existing file), and no
/// user call can set it back.
struct FileStamp {
    int error = 0; // the stat's errno; the rest is zero then
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0; // ns
    qint64 statusChanged = 0; // ns
    quint64 links = 0;
    qint64 size = 0;

    /// Looks at the entry of native name @p path now, following a symbolic link. Blocks
    /// for as long as the file system does.
    static FileStamp of(const QByteArray &path);
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

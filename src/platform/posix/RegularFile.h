// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/UniqueFd.h"

#include <QByteArray>

#include <sys/stat.h>

/// Opening a file that is to be read: a sound to play, the settings, a copy's or a move's
/// source. A name that looks like a file may stand for a named pipe, whose open would wait
/// for a writer forever, or a link to a device such as /dev/zero, which never ends: only a
/// regular file is opened, and the check is made on the open descriptor, so the name cannot
/// change hands between the check and the reading.
namespace RegularFile {

/// What openForReading() returns for something that is not a regular file.
inline constexpr int kNotRegular = -1;

/// How a symbolic link at the path is taken.
enum Links { FollowLinks, RefuseLinks };

/// Opens @p name in the open folder @p folder (AT_FDCWD: the process's current folder, or
/// none for an absolute @p name) read-only into @p fd and its status into @p status: 0,
/// NotRegular, or the errno of the refused step (ELOOP for a link refused by RefuseLinks).
/// On NotRegular @p status tells what it is instead (a folder, a pipe, a device); on any
/// failure @p fd is left closed.
int openForReading(
    int folder, const QByteArray &name, Links links, UniqueFd &fd, struct stat &status);
/// openForReading() of @p path, absolute or relative to the process's current folder.
int openForReading(const QByteArray &path, Links links, UniqueFd &fd, struct stat &status);

} // namespace RegularFile

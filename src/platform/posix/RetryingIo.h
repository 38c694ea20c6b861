// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>

/// read(2) that starts again when a signal interrupts it: the byte count, 0 at the end,
/// or -1 with errno set.
ssize_t readRetrying(int fd, void *buffer, size_t size);

/// Reads up to @p size bytes at @p offset with pread(2), going on after short reads and
/// interruptions and leaving the descriptor's position alone: the byte count, less than
/// @p size only at the end of the file or when a later read fails.
size_t preadUpTo(int fd, void *buffer, size_t size, off_t offset);

/// One write(2), started again when a signal interrupts it: the byte count, which may be
/// short (the caller reports a short write as an error of its own), or -1 with errno set.
ssize_t writeOnce(int fd, const void *buffer, size_t size);

/// Writes all @p size bytes, going on after short writes and interruptions. False, with
/// errno set, when the system refuses; a write that makes no progress sets ENOSPC.
bool writeAll(int fd, const void *buffer, size_t size);

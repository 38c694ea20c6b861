// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

/// Starts @p program with @p arguments (argv[0] included) in @p folder (empty: the current
/// folder), never through a shell. With @p searchPath a name without "/" is looked up on
/// PATH. The new process leads a session of its own, so it outlives this program and its
/// terminal; it inherits the environment but no open files beyond the standard three and
/// no ignored or blocked signals. Returns the process id, or -1 with @p error set to the
/// errno of the failed start (also a failed exec).
pid_t spawnProcess(const QByteArray &program, const QList<QByteArray> &arguments,
    const QByteArray &folder, bool searchPath, int *error);

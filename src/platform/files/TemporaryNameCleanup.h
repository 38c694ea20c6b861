// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// The hidden names a copy or a replacement has given its bytes for a moment, removed by a
/// signal that ends the program (SIGTERM at logout or shutdown, SIGINT, SIGHUP) before it
/// ends: otherwise a half-written file the file lists hide would stay for good. Every part
/// the signal handler touches is a fixed slot of atomics, so it may run on any thread,
/// even one stopped in the middle of a write.
class TemporaryNameCleanup {
public:
    /// Names at once; a name that finds no free slot is simply not covered.
    static constexpr int kSlots = 32;
    /// Longest name a slot holds, its closing zero included.
    static constexpr int kNameCapacity = 64;

    /// Notes @p name in the folder open as @p folder, to be removed if such a signal comes,
    /// and puts the handler in place on first use (a signal the program ignores, as under
    /// nohup, stays ignored). Returns the slot for forget(), or -1 when none was free.
    static int remember(int folder, const char *name);
    /// Forgets the slot remember() gave (once the name is gone or taken by the final file).
    static void forget(int slot);
};

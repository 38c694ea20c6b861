// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>

/// What a copy running on another thread shares with the window that watches it: how far
/// it has got, and whether the user asked it to stop. Every member may be read and written
/// from any thread.
struct CopyProgress {
    /// Bytes the source holds, as its size was when the copy opened it.
    std::atomic<qint64> total { 0 };
    /// Bytes written so far.
    std::atomic<qint64> done { 0 };
    /// Set by the watcher; the copy stops at the next block and undoes what it wrote.
    std::atomic<bool> cancelled { false };

    /// How far the copy has got, 0 to 100; an empty file counts as done.
    int percent() const
    {
        const qint64 all = total.load();
        const qint64 part = done.load();
        if (all <= 0)
            return 100;
        return int(std::clamp<qint64>(part * 100 / all, 0, 100));
    }
};

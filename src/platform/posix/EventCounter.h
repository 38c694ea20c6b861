// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/UniqueFd.h"

#include <cstdint>

/// A counter the kernel keeps (an eventfd), by which a worker thread, or the audio
/// callback, tells the user-interface thread that it has news without touching a Qt
/// object there: the thread posts, a QSocketNotifier on descriptor() wakes the event loop,
/// and the slot takes the count.
class EventCounter {
public:
    /// Closed until open().
    EventCounter() = default;

    /// Opens the counter unless it is open; false, with errno set, when the system has no
    /// descriptor left.
    bool open() noexcept;
    bool isOpen() const noexcept { return m_fd.isOpen(); }
    int descriptor() const noexcept { return m_fd.get(); }

    /// Adds one: a single write(2) that never blocks, fit for the audio callback. It cannot
    /// fail but on overflow of the counter, which a take() resets long before; on a closed
    /// counter it does nothing.
    void post() const noexcept;
    /// The count posted since the last take, which sets it back to 0; 0 when there was
    /// none (another wake-up took it already).
    std::uint64_t take() const noexcept;

private:
    UniqueFd m_fd;
};

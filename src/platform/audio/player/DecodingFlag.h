// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>

/// Whether a thread holds a source's decode turn without the source's mutex (the decoder
/// while it reads, the opening thread while it primes), and the wait for the turn to come
/// back. Kept under the source's mutex, which the waits let go of while they wait.
class DecodingFlag {
public:
    bool raised() const { return m_raised; }
    void raise() { m_raised = true; }
    /// Lowers the flag and wakes whoever waits for the turn.
    void lower()
    {
        m_raised = false;
        m_lowered.notify_all();
    }
    /// Waits until the flag is down; @p lock holds the source's mutex.
    template<typename Lock> void waitDown(Lock &lock)
    {
        m_lowered.wait(lock, [this] { return !m_raised; });
    }
    /// The same for at most @p wait; whether it came down.
    template<typename Lock> bool waitDown(Lock &lock, std::chrono::milliseconds wait)
    {
        return m_lowered.wait_for(lock, wait, [this] { return !m_raised; });
    }

private:
    bool m_raised = false;
    std::condition_variable_any m_lowered;
};

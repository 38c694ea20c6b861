// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/// Where the passes of a looping play end, in device frames since the play started:
/// a single-producer, single-consumer queue between the decoder, which wraps the file
/// to its start, and the audio callback, which tells a pass's end from its own count.
///
/// Bounded, so that neither side allocates or waits: when it is full the decoder stops
/// until the callback has played past the oldest end. Only a file of fewer than four
/// frames fills it before the ring (16384 frames) is full, and even then it holds more
/// than four device periods.
class PassBoundaries {
public:
    static constexpr std::size_t kCapacity = 4096;

    /// Producer: appends the end of a pass; false when full.
    bool push(std::uint64_t end)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == kCapacity)
            return false;
        m_ends[tail % kCapacity] = end;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool full() const
    {
        return m_tail.load(std::memory_order_relaxed) - m_head.load(std::memory_order_acquire)
            == kCapacity;
    }

    /// Consumer: the oldest end not yet passed; false when there is none.
    bool peek(std::uint64_t *end) const
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        *end = m_ends[head % kCapacity];
        return true;
    }

    /// Consumer: drops the oldest end.
    void pop() { m_head.fetch_add(1, std::memory_order_release); }

    /// Empties the queue. Only while neither producer nor consumer runs.
    void clear()
    {
        m_head.store(m_tail.load(std::memory_order_relaxed), std::memory_order_release);
    }

private:
    std::array<std::uint64_t, kCapacity> m_ends {};
    std::atomic<std::size_t> m_tail { 0 };
    std::atomic<std::size_t> m_head { 0 };
};

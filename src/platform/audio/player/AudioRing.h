// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

/// A single-producer, single-consumer ring of interleaved float frames.
///
/// The producer (the decoder) writes, the consumer (the audio callback) reads; the two
/// meet only in two atomic counters, so neither ever waits for the other and read()
/// neither locks nor allocates. clear() is for when neither side is running.
class AudioRing {
public:
    /// A ring of at least @p frames frames (rounded up to a power of two) of @p channels.
    AudioRing(std::size_t frames, int channels)
        : m_channels(std::size_t(channels))
    {
        std::size_t capacity = 1;
        while (capacity < frames)
            capacity <<= 1;
        m_capacity = capacity;
        m_samples.assign(m_capacity * m_channels, 0.0f);
    }

    std::size_t capacity() const { return m_capacity; }
    int channels() const { return int(m_channels); }

    /// Frames the consumer can read now.
    std::size_t readable() const
    {
        return m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
    }

    /// Frames the producer can write now.
    std::size_t writable() const
    {
        return m_capacity
            - (m_written.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
    }

    /// The contiguous free room where the producer writes next, in frames. Fill some of
    /// it, then commit() what was written.
    float *writeSpan(std::size_t *frames)
    {
        const std::size_t at = m_written.load(std::memory_order_relaxed) & (m_capacity - 1);
        *frames = std::min(writable(), m_capacity - at);
        return m_samples.data() + at * m_channels;
    }

    void commit(std::size_t frames) { m_written.fetch_add(frames, std::memory_order_release); }

    /// Consumer side: copies up to @p frames frames to @p out and returns how many.
    std::size_t read(float *out, std::size_t frames)
    {
        const std::size_t done = std::min(frames, readable());
        const std::size_t from = m_read.load(std::memory_order_relaxed) & (m_capacity - 1);
        const std::size_t first = std::min(done, m_capacity - from);
        std::memcpy(out, m_samples.data() + from * m_channels, first * m_channels * sizeof(float));
        std::memcpy(out + first * m_channels, m_samples.data(),
            (done - first) * m_channels * sizeof(float));
        m_read.fetch_add(done, std::memory_order_release);
        return done;
    }

    /// Empties the ring. Only while neither producer nor consumer runs.
    void clear()
    {
        m_read.store(m_written.load(std::memory_order_relaxed), std::memory_order_release);
    }

private:
    std::size_t m_channels;
    std::size_t m_capacity = 0;
    std::vector<float> m_samples;
    std::atomic<std::size_t> m_written { 0 };
    std::atomic<std::size_t> m_read { 0 };
};

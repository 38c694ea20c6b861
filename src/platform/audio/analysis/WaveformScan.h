// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/analysis/WaveformColumn.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/ThreadSafety.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class WavStream;

/// A file's waveform for a bar of a given number of columns, worked out on a thread of its
/// own at the lowest priority, so that it never delays the sound.
///
/// Columns are filled from the left as the file is read, so the bar can show them as they
/// come. A file small enough is read whole; a bigger one is sampled, a few windows spread
/// over each column, so that even a file of many gigabytes costs a bounded read. The thread
/// opens the file itself and is detached at once, never joined: a read hung on a share that
/// stopped answering holds nobody, and the thread lets go of the file when it ends.
class WaveformScan {
public:
    /// What is known so far.
    struct Snapshot {
        /// The columns worked out so far, from the left; at most columnCount() of them.
        std::vector<WaveformColumn> columns;
        /// Grows whenever a column is added or the scan ends, so a caller can tell
        /// whether anything changed since its last look.
        std::uint64_t generation = 0;
        /// The thread is done: every column known, or the file could not be read further,
        /// or the scan was cancelled.
        bool finished = false;
    };

    /// At most this many samples (frames times channels) are read for one file. A file
    /// holding no more is read whole, so that no short peak is missed: a take of ten minutes
    /// in stereo at 48 kHz (57.6 million samples) still is, in a fraction of a second.
    static constexpr std::int64_t kSampleBudget = std::int64_t(1) << 26;

    /// Starts working out @p columns columns of the file at @p path; returns at once. A file
    /// that cannot be opened or read gives no columns.
    /// @p sampleBudget bounds the reading as kSampleBudget does.
    static std::shared_ptr<WaveformScan> start(
        const QString &path, int columns, std::int64_t sampleBudget = kSampleBudget);

    WaveformScan(const WaveformScan &) = delete;
    WaveformScan &operator=(const WaveformScan &) = delete;

    /// Asks the thread to stop before its next read; returns at once.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    /// The columns known so far; from any thread.
    Snapshot snapshot() const EXCLUDES(m_mutex);
    /// Whether the thread is done (see Snapshot::finished).
    bool finished() const EXCLUDES(m_mutex);
    /// The number of columns asked for.
    int columnCount() const { return m_columnCount; }
    /// The frames read from the file so far: what the scan costs, for tests and benchmarks.
    std::int64_t framesRead() const { return m_framesRead.load(std::memory_order_relaxed); }

private:
    WaveformScan(int columns, std::int64_t sampleBudget);

    void run(const QString &path);
    void scan(WavStream &stream);
    bool scanColumn(WavStream &stream, std::int64_t begin, std::int64_t end, std::int64_t window,
        WaveformColumn &column, std::vector<float> &buffer);
    bool readRange(WavStream &stream, std::int64_t from, std::int64_t frames,
        WaveformColumn &column, std::vector<float> &buffer);
    void publish(const WaveformColumn &column) EXCLUDES(m_mutex);
    void finish() EXCLUDES(m_mutex);

    const int m_columnCount;
    const std::int64_t m_sampleBudget;
    std::atomic<bool> m_cancelled { false };
    std::atomic<std::int64_t> m_framesRead { 0 };
    mutable Mutex m_mutex;
    std::vector<WaveformColumn> m_columns GUARDED_BY(m_mutex);
    std::uint64_t m_generation GUARDED_BY(m_mutex) = 0;
    bool m_finished GUARDED_BY(m_mutex) = false;
};

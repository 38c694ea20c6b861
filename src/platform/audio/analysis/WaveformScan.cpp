// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/analysis/WaveformScan.h"

#include "platform/audio/wav/WavStream.h"
#include "platform/threads/MutexLocker.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Frames per read: large enough that libsndfile's per-call cost vanishes, small enough that
// a cancel is seen soon and the buffer stays small.
constexpr std::int64_t kBlockFrames = 4096;
// Windows read in each column of a sampled file, spread over it so that a column's loud
// part is rarely missed altogether.
constexpr std::int64_t kWindowsPerColumn = 4;

// The kernel's words for a thread's disk priority (linux/ioprio.h, not in every libc).
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioLowest = 7;

// The decoder and SDL's callback must never wait for a waveform: this thread runs only when
// the processor has nothing else to do, and its reads queue behind everyone else's. Each
// step is a wish; a system that refuses one still gets its waveform.
void lowerThisThreadsPriority()
{
    sched_param param {};
    (void)::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &param);
    // For this thread alone: on Linux a thread's id names it, not the process.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
    (void)::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0,
        (kIoprioClassBestEffort << kIoprioClassShift) | kIoprioLowest);
}

/// The first frame of column @p column of @p columns over @p frames frames, without the
/// overflow a header promising an absurd length would cause.
std::int64_t columnStart(std::int64_t column, std::int64_t columns, std::int64_t frames)
{
    return std::int64_t(static_cast<__int128>(column) * frames / columns);
}

} // namespace

// --- User-interface thread

WaveformScan::WaveformScan(int columns, std::int64_t sampleBudget)
    : m_columnCount(std::max(columns, 0))
    , m_sampleBudget(std::max<std::int64_t>(sampleBudget, 1))
{
    // One allocation for the whole scan: what it holds is known from the start.
    m_columns.reserve(std::size_t(m_columnCount));
}

std::shared_ptr<WaveformScan> WaveformScan::start(
    const QString &path, int columns, std::int64_t sampleBudget)
{
    std::shared_ptr<WaveformScan> scan(new WaveformScan(columns, sampleBudget));
    try {
        // The thread owns the scan with its caller: whichever lets go last frees it.
        std::thread([scan, path] { scan->run(path); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: no waveform, as for a file that cannot be read.
        scan->finish();
    }
    return scan;
}

WaveformScan::Snapshot WaveformScan::snapshot() const
{
    MutexLocker lock(m_mutex);
    return Snapshot { m_columns, m_generation, m_finished };
}

bool WaveformScan::finished() const
{
    MutexLocker lock(m_mutex);
    return m_finished;
}

// --- Waveform thread

void WaveformScan::run(const QString &path)
{
    lowerThisThreadsPriority();
    try {
        if (!m_cancelled.load(std::memory_order_relaxed)) {
            const std::unique_ptr<WavStream> stream = WavStream::open(path);
            scan(*stream);
        }
    } catch (...) {
        // A file the player refuses gets no waveform; the play itself tells the user why.
    }
    // The file is closed by now, so a caller that sees the end sees the descriptor gone.
    finish();
}

void WaveformScan::scan(WavStream &stream)
{
    const std::int64_t frames = stream.frames();
    const std::int64_t columns = m_columnCount;
    if (frames <= 0 || columns == 0)
        return;
    const std::int64_t budgetFrames = std::max<std::int64_t>(1, m_sampleBudget / stream.channels());
    // A whole read gets every peak; past the budget, windows of a size that keeps the sum
    // of all reads within it.
    const std::int64_t window = frames <= budgetFrames
        ? std::numeric_limits<std::int64_t>::max()
        : std::max<std::int64_t>(1, budgetFrames / (columns * kWindowsPerColumn));
    std::vector<float> buffer(std::size_t(kBlockFrames) * std::size_t(stream.channels()));
    for (std::int64_t c = 0; c < columns; ++c) {
        const std::int64_t begin = columnStart(c, columns, frames);
        // A file shorter than the bar lends one frame to each of several columns.
        const std::int64_t end = std::max(begin + 1, columnStart(c + 1, columns, frames));
        WaveformColumn column;
        if (!scanColumn(stream, begin, end, window, column, buffer))
            return;
        publish(column);
    }
}

bool WaveformScan::scanColumn(WavStream &stream, std::int64_t begin, std::int64_t end,
    std::int64_t window, WaveformColumn &column, std::vector<float> &buffer)
{
    column.low = std::numeric_limits<float>::max();
    column.high = std::numeric_limits<float>::lowest();
    const std::int64_t span = end - begin;
    if (span / kWindowsPerColumn <= window) {
        if (!readRange(stream, begin, span, column, buffer))
            return false;
    } else {
        for (std::int64_t k = 0; k < kWindowsPerColumn; ++k) {
            const std::int64_t part = begin + span * k / kWindowsPerColumn;
            const std::int64_t partEnd = begin + span * (k + 1) / kWindowsPerColumn;
            const std::int64_t from = part + (partEnd - part - window) / 2;
            if (!readRange(stream, from, window, column, buffer))
                return false;
        }
    }
    // Float files may hold samples past full scale; the bar has no room for them.
    column.low = std::clamp(column.low, -1.0F, 1.0F);
    column.high = std::clamp(column.high, -1.0F, 1.0F);
    return true;
}

bool WaveformScan::readRange(WavStream &stream, std::int64_t from, std::int64_t frames,
    WaveformColumn &column, std::vector<float> &buffer)
{
    if (!stream.seek(from))
        return false;
    const int channels = stream.channels();
    float low = column.low;
    float high = column.high;
    while (frames > 0) {
        if (m_cancelled.load(std::memory_order_relaxed))
            return false;
        const sf_count_t got = stream.read(buffer.data(), std::min(frames, kBlockFrames));
        if (got <= 0)
            return false;
        m_framesRead.fetch_add(got, std::memory_order_relaxed);
        const std::size_t samples = std::size_t(got) * std::size_t(channels);
        for (std::size_t i = 0; i < samples; ++i) {
            // Written so that a NaN in a float file is passed over rather than spreading.
            const float sample = buffer[i];
            low = sample < low ? sample : low;
            high = sample > high ? sample : high;
        }
        frames -= got;
    }
    column.low = low;
    column.high = high;
    return true;
}

void WaveformScan::publish(const WaveformColumn &column)
{
    MutexLocker lock(m_mutex);
    m_columns.push_back(column);
    ++m_generation;
}

void WaveformScan::finish()
{
    MutexLocker lock(m_mutex);
    m_finished = true;
    ++m_generation;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/libraries/SdlHandles.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/ThreadSafety.h"

#include <SDL_mutex.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

class AudioSource;

/// The thread that keeps the attached sources' rings filled and closes every file: those of
/// detached sources and that of a one-shot play that has ended. It sleeps on an SDL
/// semaphore that any thread, the audio callback too, posts to.
///
/// A read may block for as long as a file system that stopped answering does. When a
/// source is taken back while the thread reads it, the thread is retired: its flag is set,
/// its std::thread detached and a new one started, so that the next file plays; the retired
/// one drops whatever its read returns, closes the file and ends.
///
/// m_mutex is the innermost lock: it is never held while another lock is taken or a source
/// is called, so the lists are copied out first.
class DecoderThread {
public:
    /// How long end() waits for the thread, which is idle but for a file it may be closing.
    static constexpr std::chrono::seconds kEndWait { 1 };

    DecoderThread() = default;
    /// Ends the thread as end() does.
    ~DecoderThread() EXCLUDES(m_mutex);
    DecoderThread(const DecoderThread &) = delete;
    DecoderThread &operator=(const DecoderThread &) = delete;

    /// Makes the semaphore the thread sleeps on, once; false, with SDL's error set, when SDL
    /// cannot. Before start(), by whichever thread opens the first device.
    bool makeWake() EXCLUDES(m_mutex);
    /// Starts the thread unless one runs already.
    void start() EXCLUDES(m_mutex);
    /// Asks the thread to end and joins it if it ends within kEndWait; otherwise (a close
    /// on a stuck file system) lets it finish on its own. Never waits for a retired one.
    void end() EXCLUDES(m_mutex);

    /// Hands @p source to the thread, to be serviced on each wake-up.
    void add(const std::shared_ptr<AudioSource> &source) EXCLUDES(m_mutex);
    /// Takes @p source back and leaves its file for the thread to close. @p reading: the
    /// thread reads that file now and may never return, so it is retired.
    void leave(const std::shared_ptr<AudioSource> &source, bool reading) EXCLUDES(m_mutex);
    /// The sources handed over and not taken back, copied, so that the caller calls them
    /// without the lock.
    std::vector<std::shared_ptr<AudioSource>> sources() const EXCLUDES(m_mutex);

    /// Asks for a round of service. Any thread, also the audio callback: no lock, no
    /// allocation.
    void wake() const;

private:
    void startThread() REQUIRES(m_mutex);
    void retire() EXCLUDES(m_mutex);
    void loop(SDL_sem *wake, const std::atomic<bool> &retired) EXCLUDES(m_mutex);
    bool serviceLeaving(const std::atomic<bool> &retired) EXCLUDES(m_mutex);

    mutable Mutex m_mutex;

    // What the thread walks on each wake-up: the attached sources, and the detached ones
    // whose file it is to close.
    std::vector<std::shared_ptr<AudioSource>> m_sources GUARDED_BY(m_mutex);
    std::vector<std::shared_ptr<AudioSource>> m_leaving GUARDED_BY(m_mutex);

    // Made once, never replaced: m_wake publishes it to the threads that post to it (any),
    // and each thread started is handed it.
    SdlSemaphore m_wakeOwner GUARDED_BY(m_mutex);
    std::atomic<SDL_sem *> m_wake { nullptr };

    // The thread decoding now, its retired flag (shared with it, so that it outlives this
    // object's view of it once retired) and its end.
    std::thread m_thread GUARDED_BY(m_mutex);
    std::shared_ptr<std::atomic<bool>> m_retired GUARDED_BY(m_mutex);
    std::future<void> m_ended GUARDED_BY(m_mutex);
    std::atomic<bool> m_quit { false };
};

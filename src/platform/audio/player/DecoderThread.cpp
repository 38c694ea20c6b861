// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/DecoderThread.h"

#include "platform/audio/libraries/SdlLibrary.h"
#include "platform/audio/player/AudioSource.h"
#include "platform/threads/MutexLocker.h"

#include <algorithm>
#include <utility>

// --- User-interface thread

DecoderThread::~DecoderThread()
{
    end();
}

void DecoderThread::end()
{
    std::thread thread;
    std::future<void> ended;
    {
        MutexLocker lock(m_mutex);
        thread = std::move(m_thread);
        ended = std::move(m_ended);
    }
    if (!thread.joinable())
        return;
    m_quit.store(true);
    wake();
    // It may be closing a file on a file system that stopped answering: the program ends
    // without it then, and the system closes what is left.
    if (ended.wait_for(kEndWait) == std::future_status::ready)
        thread.join();
    else
        thread.detach();
}

void DecoderThread::add(const std::shared_ptr<AudioSource> &source)
{
    MutexLocker lock(m_mutex);
    m_sources.push_back(source);
}

void DecoderThread::leave(const std::shared_ptr<AudioSource> &source, bool reading)
{
    {
        MutexLocker lock(m_mutex);
        m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
        m_leaving.push_back(source);
    }
    // The read may never return: the next file must not wait behind it.
    if (reading)
        retire();
    wake();
}

std::vector<std::shared_ptr<AudioSource>> DecoderThread::sources() const
{
    MutexLocker lock(m_mutex);
    return m_sources;
}

void DecoderThread::retire()
{
    MutexLocker lock(m_mutex);
    if (!m_thread.joinable())
        return;
    m_retired->store(true);
    m_thread.detach();
    startThread();
}

// --- Whichever thread opens the device: the keeper or the user-interface thread

bool DecoderThread::makeWake()
{
    MutexLocker lock(m_mutex);
    if (!m_wakeOwner) {
        m_wakeOwner.reset(SdlLibrary::get().SDL_CreateSemaphore(0));
        if (!m_wakeOwner)
            return false;
        m_wake.store(m_wakeOwner.get(), std::memory_order_release);
    }
    return true;
}

void DecoderThread::start()
{
    MutexLocker lock(m_mutex);
    if (!m_thread.joinable())
        startThread();
}

void DecoderThread::startThread()
{
    auto retired = std::make_shared<std::atomic<bool>>(false);
    std::promise<void> ended;
    m_ended = ended.get_future();
    m_retired = retired;
    m_thread = std::thread(
        [this, wake = m_wakeOwner.get(), retired, ended = std::move(ended)]() mutable {
            loop(wake, *retired);
            SdlLibrary::get().SDL_TLSCleanup();
            ended.set_value();
        });
}

// --- Any thread, the audio callback too

void DecoderThread::wake() const
{
    // Null until the first device opens, with no thread to wake yet. Made through the
    // loaded library, so a plain look finds it: no once-flag and no exception that could
    // unwind through SDL's thread.
    if (SDL_sem *wake = m_wake.load(std::memory_order_acquire))
        SdlLibrary::ifLoaded()->SDL_SemPost(wake);
}

// --- Decoder thread

void DecoderThread::loop(SDL_sem *wake, const std::atomic<bool> &retired)
{
    std::vector<std::shared_ptr<AudioSource>> sources;
    while (SdlLibrary::get().SDL_SemWait(wake) == 0) {
        if (retired.load()) {
            // The wake-up was meant for the thread that took over.
            SdlLibrary::get().SDL_SemPost(wake);
            return;
        }
        if (!serviceLeaving(retired) || m_quit.load())
            return;
        {
            MutexLocker lock(m_mutex);
            sources = m_sources; // into the room of the last round: no allocation
        }
        for (const auto &source : sources) {
            source->service();
            // Retired while in a read that took long: the sources are the new thread's.
            if (retired.load())
                return;
        }
        sources.clear();
    }
}

bool DecoderThread::serviceLeaving(const std::atomic<bool> &retired)
{
    std::vector<std::shared_ptr<AudioSource>> leaving;
    {
        MutexLocker lock(m_mutex);
        leaving.swap(m_leaving);
    }
    // Closes their files, here rather than on the user-interface thread: a close can
    // block on a stuck file system as a read does. The last reference may go here too.
    for (auto &source : leaving) {
        source->service();
        source.reset();
        if (retired.load())
            return false;
    }
    return true;
}

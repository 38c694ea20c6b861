// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/libraries/SdlLibrary.h"
#include "platform/audio/player/AudioSource.h"
#include "platform/audio/wav/WavChunks.h"
#include "platform/audio/wav/WavStream.h"
#include "platform/errors/Exception.h"
#include "platform/errors/SystemErrorText.h"
#include "platform/posix/EventCounter.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/MutexLocker.h"
#include "platform/threads/ThreadSafety.h"

#include <QString>

#include <SDL_audio.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

/// One file being opened for play on a thread of its own: the header read, the format
/// check and the first part of the sound (AudioSource::prime()), all of which block for
/// as long as the file system does, and for ever on one that stopped answering.
///
/// The thread is detached at once, never joined. The user-interface thread waits for it a
/// short while, takes the result once finishedFd() is readable, or abandons it. Whoever
/// comes last lets go of the opened file: the thread itself when it finishes after the
/// abandon, or the decoder (through AudioOutput::detach) when the result was there
/// already, so that the user-interface thread never closes a file either.
class OpeningFile {
public:
    /// What to open, and how the source made of it is to behave.
    struct Request {
        QString path;
        DeviceAccess *output = nullptr;
        SDL_AudioSpec device {};
        bool looping = false;
        AudioSource::Sinks sinks;
    };

    /// Starts opening the file; returns at once. Raises EMCIDeviceError when the system
    /// has no descriptor left to say when it is done.
    static std::shared_ptr<OpeningFile> start(Request request)
    {
        std::shared_ptr<OpeningFile> opening(new OpeningFile);
        if (!opening->m_finishedNews.open())
            throw EMCIDeviceError(
                QStringLiteral("No sound device: %1").arg(systemErrorText(errno)));
        std::thread([opening, request = std::move(request)]() mutable {
            opening->run(std::move(request));
            // SDL keeps per-thread data (its error text) that it frees only for threads it
            // started itself.
            if (const SdlLibrary *sdl = SdlLibrary::ifLoaded())
                sdl->SDL_TLSCleanup();
        }).detach();
        return opening;
    }

    /// Waits up to @p wait for the open to finish; whether it has.
    bool waitFor(std::chrono::milliseconds wait) EXCLUDES(m_mutex)
    {
        MutexLocker lock(m_mutex);
        return m_finishedChanged.wait_for(
            lock, wait, [this]() NO_THREAD_SAFETY_ANALYSIS { return m_finished; });
    }

    /// Readable once the open has finished, for the user-interface thread's event loop.
    int finishedFd() const { return m_finishedNews.descriptor(); }

    /// The opened source, once finished; raises what the open raised (EMCIDeviceError
    /// with a reason a user can read). Null when not finished yet.
    std::shared_ptr<AudioSource> take() EXCLUDES(m_mutex)
    {
        MutexLocker lock(m_mutex);
        if (!m_finished)
            return nullptr;
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        return std::move(m_source);
    }

    /// Gives up on the open. Returns the source if it was opened already, for the caller
    /// to hand to the decoder; otherwise the thread lets go of it once it finishes.
    std::shared_ptr<AudioSource> abandon() EXCLUDES(m_mutex)
    {
        MutexLocker lock(m_mutex);
        m_abandoned = true;
        return std::move(m_source);
    }

private:
    OpeningFile() = default;

private:
    void run(Request request) EXCLUDES(m_mutex)
    {
        std::shared_ptr<AudioSource> source;
        std::exception_ptr error;
        try {
            std::unique_ptr<WavStream> stream = WavStream::open(request.path);
            FileMarks marks = marksOf(*stream);
            source = std::make_shared<AudioSource>(std::move(stream), *request.output,
                request.device, std::move(request.sinks), marks);
            source->setLooping(request.looping);
            source->prime();
        } catch (...) {
            source.reset();
            error = std::current_exception();
        }
        {
            MutexLocker lock(m_mutex);
            if (!m_abandoned) {
                m_source = std::move(source);
                m_error = std::move(error);
            }
            m_finished = true;
        }
        m_finishedChanged.notify_all();
        m_finishedNews.post();
        // An abandoned source goes here, and its file with it, on this thread.
    }

    /// The file's own loop and cue marks, read here since it may block as a header does.
    /// A file whose chunks cannot be read plays as one without them.
    static FileMarks marksOf(const WavStream &stream)
    {
        FileMarks marks;
        const std::optional<WavChunks> chunks = readWavChunks(stream.descriptor());
        if (!chunks)
            return marks;
        // The source keeps the loop only if it lies within the frames the library reads.
        if (const std::optional<WavLoop> loop = chunks->forwardLoop()) {
            marks.loopStart = loop->start;
            marks.loopEnd = loop->end;
        }
        // The chunks count the frames from the data chunk's size, the library from what the
        // file holds: whichever is less is what plays.
        for (const qint64 cue : chunks->cues) {
            if (cue >= 0 && cue < stream.frames())
                marks.cues.push_back(cue);
        }
        return marks;
    }

    Mutex m_mutex;
    std::condition_variable_any m_finishedChanged;
    bool m_finished GUARDED_BY(m_mutex) = false;
    bool m_abandoned GUARDED_BY(m_mutex) = false;
    std::shared_ptr<AudioSource> m_source GUARDED_BY(m_mutex);
    std::exception_ptr m_error GUARDED_BY(m_mutex);
    // Made before the thread starts, closed with the last owner.
    EventCounter m_finishedNews;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/AudioOutput.h"

#include "platform/audio/libraries/LibraryMessage.h"
#include "platform/audio/libraries/SdlLibrary.h"
#include "platform/audio/player/AudioSource.h"
#include "platform/audio/player/DeviceLock.h"
#include "platform/errors/Exception.h"
#include "platform/errors/SystemErrorText.h"
#include "platform/threads/MutexLocker.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace {

// What the device is asked for. SDL may change the rate, the channels and the period to
// what the hardware takes; the format stays float32, which SDL converts if it must.
constexpr int kWantedRate = 44100;
constexpr int kWantedChannels = 2;
// 512 frames is 11.6 ms at 44.1 kHz: the longest a new play waits for the device, and
// the longest silence between two passes of a loop.
constexpr Uint16 kWantedPeriod = 512;
// How long the end of the program waits for the decoder thread, which is idle but for a
// file it may be closing.
constexpr std::chrono::seconds kDecoderEndWait { 1 };

[[noreturn]] void noSoundDevice()
{
    QString reason = sdlErrorText();
    if (reason.isEmpty())
        reason = QStringLiteral("the sound system gives no reason");
    throw EMCIDeviceError(QStringLiteral("No sound device: %1").arg(reason));
}

} // namespace

AudioOutput &AudioOutput::instance()
{
    static AudioOutput output;
    return output;
}

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput()
{
    if (m_keeper.joinable()) {
        {
            MutexLocker lock(m_deviceMutex);
            m_quitKeeper = true;
        }
        m_keeperWake.notify_all();
        m_keeper.join();
    }
    MutexLocker lock(m_deviceMutex);
    if (m_decoder.joinable()) {
        m_quit.store(true);
        wakeDecoder();
        // It may be closing a file on a file system that stopped answering: the program
        // ends without it then, and the system closes what is left.
        if (m_decoderEnded.wait_for(kDecoderEndWait) == std::future_status::ready)
            m_decoder.join();
        else
            m_decoder.detach();
    }
    // Its owner, the application object, may be gone already; the members close the rest.
    delete m_endedNotifier.data();
}

// The two halves are taken and let go in the one order every thread keeps; the analysis
// knows the pair as this object, the device lock.
void AudioOutput::lockDevice() NO_THREAD_SAFETY_ANALYSIS
{
    m_deviceMutex.lock();
    lockCallback();
}

void AudioOutput::unlockDevice() NO_THREAD_SAFETY_ANALYSIS
{
    unlockCallback();
    m_deviceMutex.unlock();
}

// Without a device there is no callback to keep out: m_deviceMutex alone is the lock then,
// and no device can open before it is let go.
void AudioOutput::lockCallback() NO_THREAD_SAFETY_ANALYSIS
{
    if (m_device)
        SdlLibrary::get().SDL_LockAudioDevice(m_device.get());
}

void AudioOutput::unlockCallback() NO_THREAD_SAFETY_ANALYSIS
{
    if (m_device)
        SdlLibrary::get().SDL_UnlockAudioDevice(m_device.get());
}

SDL_AudioSpec AudioOutput::deviceFormat() const
{
    MutexLocker lock(m_deviceMutex);
    return m_deviceFormat;
}

void AudioOutput::openInBackground()
{
    watchForEndedPlays();
    {
        MutexLocker lock(m_deviceMutex);
        m_openRequested = true;
    }
    startKeeper();
    m_keeperWake.notify_all();
}

void AudioOutput::ensureDevice()
{
    watchForEndedPlays();
    startKeeper();
    MutexLocker lock(m_deviceMutex);
    m_lastUse = std::chrono::steady_clock::now();
    if (m_device && SdlLibrary::get().SDL_GetAudioDeviceStatus(m_device.get()) != SDL_AUDIO_STOPPED)
        return;
    if (m_device) {
        // The device stopped working (unplugged, say): whatever played on it is over.
        lock.unlock();
        stopSourcesOfBrokenDevice();
        lock.lock();
        m_device.reset();
    }
    if (!m_device)
        openDevice();
    lock.unlock();
    m_keeperWake.notify_all(); // it times the release from now
}

void AudioOutput::setGain(float gain)
{
    m_gain.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

bool AudioOutput::isDeviceOpen() const
{
    MutexLocker lock(m_deviceMutex);
    return bool(m_device);
}

void AudioOutput::setIdleRelease(std::chrono::milliseconds idle)
{
    {
        MutexLocker lock(m_deviceMutex);
        m_idleRelease = idle;
    }
    m_keeperWake.notify_all();
}

void AudioOutput::startKeeper()
{
    if (!m_keeper.joinable())
        m_keeper = std::thread([this] {
            keeperLoop();
            // SDL keeps per-thread data (its error text) that it frees only for threads it
            // started itself. The keeper may have ended before it ever needed the library.
            if (const SdlLibrary *sdl = SdlLibrary::ifLoaded())
                sdl->SDL_TLSCleanup();
        });
}

void AudioOutput::keeperLoop()
{
    using Clock = std::chrono::steady_clock;
    MutexLocker lock(m_deviceMutex);
    while (!m_quitKeeper) {
        if (m_openRequested) {
            m_openRequested = false;
            if (!m_device) {
                try {
                    openDevice();
                } catch (const EMCIDeviceError &) {
                    // The first play tries again and reports why it cannot have sound.
                }
            }
            m_lastUse = Clock::now();
            continue;
        }
        if (!m_device) {
            // Released: sleeps until a play or the end of the program wakes it.
            m_keeperWake.wait(lock);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (anyPlaying())
            m_lastUse = now;
        const Clock::time_point lastSound
            = Clock::time_point(Clock::duration(m_lastSound.load(std::memory_order_relaxed)));
        const Clock::time_point release = std::max(m_lastUse, lastSound) + m_idleRelease;
        if (now < release) {
            m_keeperWake.wait_until(lock, release);
            continue;
        }
        // Closing waits for the device's thread and the sound server: tens of
        // milliseconds that a click arriving now waits for too, but no window does.
        m_device.reset();
    }
}

bool AudioOutput::anyPlaying()
{
    // A play starts only under the device lock, which takes m_deviceMutex: none can
    // start while the keeper looks.
    lockCallback();
    const bool playing = std::any_of(m_active.begin(), m_active.end(),
        [](const AudioSource *source) { return source->isPlaying(); });
    unlockCallback();
    return playing;
}

void AudioOutput::stopSourcesOfBrokenDevice()
{
    std::vector<std::shared_ptr<AudioSource>> sources;
    {
        MutexLocker lock(m_sourcesMutex);
        sources = m_sources;
    }
    for (const auto &source : sources)
        source->stop(*this);
}

void AudioOutput::openDevice()
{
    if (!m_sdlAudio.isStarted()) {
        // Qt owns the signals; SDL's audio needs none.
        SdlLibrary::get().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SdlLibrary::get().SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tunewren");
        SdlLibrary::get().SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Audition");
        if (!m_sdlAudio.start())
            noSoundDevice();
    }
    if (!m_wakeOwner) {
        m_wakeOwner.reset(SdlLibrary::get().SDL_CreateSemaphore(0));
        if (!m_wakeOwner)
            noSoundDevice();
        m_wake.store(m_wakeOwner.get(), std::memory_order_release);
    }

    SDL_AudioSpec wanted {};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kWantedChannels;
    wanted.samples = kWantedPeriod;
    wanted.callback = &AudioOutput::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained {};
    const SDL_AudioDeviceID device
        = SdlLibrary::get().SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE
                | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!device)
        noSoundDevice();
    m_deviceFormat = obtained;
    m_device.reset(device);
    // The device opens paused, so its callback has not run yet; its lock still hands what
    // the callback reads to SDL's thread, whichever of ours opened the device.
    std::vector<float> scratch(std::size_t(obtained.samples) * obtained.channels, 0.0f);
    lockCallback();
    m_callbackChannels = std::size_t(obtained.channels);
    m_scratch.swap(scratch);
    m_rampFrames = std::max<std::size_t>(
        1, std::size_t(obtained.freq) * std::size_t(kLevelRamp.count()) / 1000);
    unlockCallback();
    // It runs from now on, silent while nothing plays.
    SdlLibrary::get().SDL_PauseAudioDevice(m_device.get(), 0);
    if (!m_decoder.joinable())
        startDecoder();
}

void AudioOutput::startDecoder()
{
    auto retired = std::make_shared<std::atomic<bool>>(false);
    std::promise<void> ended;
    m_decoderEnded = ended.get_future();
    m_decoderRetired = retired;
    m_decoder = std::thread(
        [this, wake = m_wakeOwner.get(), retired, ended = std::move(ended)]() mutable {
            decoderLoop(wake, *retired);
            SdlLibrary::get().SDL_TLSCleanup();
            ended.set_value();
        });
}

void AudioOutput::retireDecoder()
{
    MutexLocker lock(m_deviceMutex);
    if (!m_decoder.joinable())
        return;
    m_decoderRetired->store(true);
    m_decoder.detach();
    startDecoder();
}

void AudioOutput::watchForEndedPlays()
{
    if (!m_ended.open())
        throw EMCIDeviceError(QStringLiteral("No sound device: %1").arg(systemErrorText(errno)));
    if (!m_endedNotifier && QCoreApplication::instance()) {
        m_endedNotifier = new QSocketNotifier(
            m_ended.descriptor(), QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(m_endedNotifier.data(), &QSocketNotifier::activated,
            m_endedNotifier.data(), [this] { postEndedPlays(); });
    }
}

void AudioOutput::postEndedPlays()
{
    if (m_ended.take() == 0)
        return; // nothing new: another wake-up took it already
    std::vector<std::shared_ptr<AudioSource>> sources;
    {
        MutexLocker lock(m_sourcesMutex);
        sources = m_sources;
    }
    for (const auto &source : sources)
        source->postEndedPlays();
}

void AudioOutput::attach(const std::shared_ptr<AudioSource> &source)
{
    {
        MutexLocker lock(m_sourcesMutex);
        m_sources.push_back(source);
    }
    DeviceLock lock(*this);
    m_active.push_back(source.get());
}

void AudioOutput::detach(const std::shared_ptr<AudioSource> &source)
{
    const bool reading = source->close(*this);
    {
        DeviceLock lock(*this);
        m_active.erase(std::remove(m_active.begin(), m_active.end(), source.get()), m_active.end());
    }
    {
        MutexLocker lock(m_sourcesMutex);
        m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
        m_leaving.push_back(source);
    }
    // The read may never return: the next file must not wait behind it.
    if (reading)
        retireDecoder();
    wakeDecoder();
}

void AudioOutput::wakeDecoder()
{
    // Null until the first device opens, with no decoder to wake yet. Made through the
    // loaded library, so a plain look finds it: no once-flag and no exception that could
    // unwind through SDL's thread.
    if (SDL_sem *wake = m_wake.load(std::memory_order_acquire))
        SdlLibrary::ifLoaded()->SDL_SemPost(wake);
}

void SDLCALL AudioOutput::callback(void *userdata, Uint8 *stream, int length)
{
    auto *output = static_cast<AudioOutput *>(userdata);
    output->calledBySdl();
    const std::size_t frameBytes = output->m_callbackChannels * sizeof(float);
    output->mix(reinterpret_cast<float *>(stream), std::size_t(length) / frameBytes);
}

void AudioOutput::mix(float *out, std::size_t frames)
{
    // Copies and adds only, into memory that exists already: no allocation, no lock
    // (SDL holds the device lock around this call), no file access.
    const std::size_t channels = m_callbackChannels;
    AudioSource::Wants wants;
    bool written = false;
    for (AudioSource *source : m_active) {
        if (!written) {
            const std::size_t got = source->render(out, frames, &wants);
            if (got == 0)
                continue;
            std::memset(out + got * channels, 0, (frames - got) * channels * sizeof(float));
            written = true;
            continue;
        }
        // A second source at the same time (two players): mix through the scratch buffer.
        const std::size_t chunk = std::max<std::size_t>(1, m_scratch.size() / channels);
        for (std::size_t at = 0; at < frames;) {
            const std::size_t want = std::min(chunk, frames - at);
            const std::size_t got = source->render(m_scratch.data(), want, &wants);
            float *target = out + at * channels;
            for (std::size_t i = 0; i < got * channels; ++i)
                target[i] += m_scratch[i];
            if (got < want)
                break;
            at += got;
        }
    }
    applyGain(out, frames, written);
    if (!written)
        std::memset(out, 0, frames * channels * sizeof(float));
    else
        m_lastSound.store(
            std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    if (wants.decoding)
        wakeDecoder();
    if (wants.notice)
        m_ended.post();
}

void AudioOutput::applyGain(float *out, std::size_t frames, bool sounded)
{
    const float target = m_gain.load(std::memory_order_relaxed);
    const bool soundedBefore = std::exchange(m_soundedLast, sounded);
    if (!sounded || !soundedBefore) {
        // Nothing was heard at the old gain: a play starts at the new one, with no ramp
        // from a level nobody heard.
        m_callbackGain = target;
        m_rampTarget = target;
    }
    if (!sounded)
        return;
    if (target != m_rampTarget) {
        m_rampTarget = target;
        m_rampStep = (target - m_callbackGain) / float(m_rampFrames);
    }
    const std::size_t channels = m_callbackChannels;
    std::size_t at = 0;
    // The ramp, frame by frame, so that no step between two frames is larger than it allows.
    for (; at < frames && m_callbackGain != target; ++at) {
        const float next = m_callbackGain + m_rampStep;
        m_callbackGain = (m_rampStep > 0.0f ? next >= target : next <= target) ? target : next;
        for (std::size_t c = 0; c < channels; ++c)
            out[at * channels + c] *= m_callbackGain;
    }
    // At full level the file's samples go out untouched.
    if (target == 1.0f)
        return;
    for (std::size_t i = at * channels; i < frames * channels; ++i)
        out[i] *= target;
}

void AudioOutput::decoderLoop(SDL_sem *wake, const std::atomic<bool> &retired)
{
    std::vector<std::shared_ptr<AudioSource>> sources;
    while (SdlLibrary::get().SDL_SemWait(wake) == 0) {
        if (retired.load()) {
            // The wake-up was meant for the decoder that took over.
            SdlLibrary::get().SDL_SemPost(wake);
            return;
        }
        if (!serviceLeaving(retired) || m_quit.load())
            return;
        {
            MutexLocker lock(m_sourcesMutex);
            sources = m_sources;
        }
        for (const auto &source : sources) {
            source->service();
            // Retired while in a read that took long: the sources are the new decoder's.
            if (retired.load())
                return;
        }
        sources.clear();
    }
}

bool AudioOutput::serviceLeaving(const std::atomic<bool> &retired)
{
    std::vector<std::shared_ptr<AudioSource>> leaving;
    {
        MutexLocker lock(m_sourcesMutex);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/AudioOutput.h"

#include "platform/audio/libraries/LibraryMessage.h"
#include "platform/audio/libraries/SdlLibrary.h"
#include "platform/audio/player/AudioSource.h"
#include "platform/audio/player/DeviceLock.h"
#include "platform/errors/Exception.h"
#include "platform/threads/MutexLocker.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace {

// What the device is asked for. SDL may change the rate, the channels and the period to
// what the hardware takes; the format stays float32, which SDL converts if it must.
constexpr int kWantedRate = 44100;
constexpr int kWantedChannels = 2;
// 512 frames is 11.6 ms at 44.1 kHz: the longest a new play waits for the device, and
// the longest silence between two passes of a loop.
constexpr Uint16 kWantedPeriod = 512;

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

AudioOutput::AudioOutput()
    : m_ended(m_decoder)
{
}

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
    m_decoder.end();
}

// --- User-interface thread

void AudioOutput::openInBackground()
{
    m_ended.watch();
    {
        MutexLocker lock(m_deviceMutex);
        m_openRequested = true;
    }
    startKeeper();
    m_keeperWake.notify_all();
}

void AudioOutput::ensureDevice()
{
    m_ended.watch();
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

void AudioOutput::stopSourcesOfBrokenDevice()
{
    for (const auto &source : m_decoder.sources())
        source->stop();
}

void AudioOutput::attach(const std::shared_ptr<AudioSource> &source)
{
    m_decoder.add(source);
    DeviceLock lock(*this);
    m_mixer.add(source.get());
}

void AudioOutput::detach(const std::shared_ptr<AudioSource> &source)
{
    const bool reading = source->close();
    {
        DeviceLock lock(*this);
        m_mixer.remove(source.get());
    }
    m_decoder.leave(source, reading);
}

// --- Any thread: the device lock, the format, the gain, the decoder's wake-up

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

SDL_AudioSpec AudioOutput::deviceFormat() const
{
    MutexLocker lock(m_deviceMutex);
    return m_deviceFormat;
}

bool AudioOutput::isDeviceOpen() const
{
    MutexLocker lock(m_deviceMutex);
    return bool(m_device);
}

void AudioOutput::setGain(float gain)
{
    m_gain.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

void AudioOutput::wakeDecoder()
{
    m_decoder.wake();
}

// --- Keeper thread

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
    const bool playing = m_mixer.anyPlaying();
    unlockCallback();
    return playing;
}

// --- Keeper or user-interface thread: whichever holds m_deviceMutex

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
    if (!m_decoder.makeWake())
        noSoundDevice();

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
    m_mixer.setFormat(std::size_t(obtained.channels), scratch);
    m_ramp.setLength(std::size_t(obtained.freq) * std::size_t(kLevelRamp.count()) / 1000);
    unlockCallback();
    // It runs from now on, silent while nothing plays.
    SdlLibrary::get().SDL_PauseAudioDevice(m_device.get(), 0);
    m_decoder.start();
}

// --- SDL's audio callback

void SDLCALL AudioOutput::callback(void *userdata, Uint8 *stream, int length)
{
    auto *output = static_cast<AudioOutput *>(userdata);
    output->calledBySdl();
    const std::size_t frameBytes = output->m_mixer.channels() * sizeof(float);
    output->mix(reinterpret_cast<float *>(stream), std::size_t(length) / frameBytes);
}

void AudioOutput::mix(float *out, std::size_t frames)
{
    AudioSource::Wants wants;
    const bool sounded = m_mixer.mix(out, frames, &wants);
    m_ramp.apply(out, frames, m_mixer.channels(), m_gain.load(std::memory_order_relaxed), sounded);
    if (sounded)
        m_lastSound.store(
            std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    if (wants.decoding)
        wakeDecoder();
    if (wants.notice)
        m_ended.post();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Measures playback at a real sink, each figure beside a minimal SDL program on the same
// stack; bench/run_soundserver.sh runs it inside a private PipeWire with a null sink whose
// monitor is the default input. The sound is timed where it arrives: an SDL capture of
// the monitor, opened before anything plays.
//
//   bench_soundserver latency tunewren|sdl RUNS   click (trigger) to first sound: the first
//                                                 one after start, then RUNS more, 1.5 s apart
//   bench_soundserver dropouts tunewren|sdl SECS  silent runs of 1 ms or more inside a tone
//   bench_soundserver seam PASSES                 the loop seam: silences and jumps
//   bench_soundserver idle                        Tunewren after the idle time: its device,
//                                                 the sink's state, CPU, the next click
//   bench_soundserver cpu tunewren|sdl SECS       CPU while a tone plays, and while idle
//
// "tunewren" drives the player as the main window does (the device asked for at start,
// then Close, Open, Play per click); "sdl" is the floor: a device opened at start whose
// callback switches from silence to the tone on a flag.

#include "ProcessCpu.h"
#include "platform/audio/player/AudioOutput.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/errors/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr double kToneHz = 441.0; // 100 frames a cycle: a file of 4400 frames loops seamlessly
constexpr float kSilent = 1e-4f;
constexpr int kDropoutFrames = kRate / 1000; // 1 ms

double nowMs()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

float tone(long long frame)
{
    return 0.5f * float(std::sin(2.0 * M_PI * kToneHz * double(frame) / kRate));
}

/// The monitor of the null sink, recorded through SDL from the moment it opens.
class MonitorCapture {
public:
    explicit MonitorCapture(int seconds)
        : m_samples(std::size_t(seconds) * kRate * 2)
    {
        SDL_AudioSpec wanted {};
        wanted.freq = kRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = 256;
        wanted.callback = &MonitorCapture::callback;
        wanted.userdata = this;
        m_device = SDL_OpenAudioDevice(nullptr, 1, &wanted, &m_deviceFormat, 0);
        if (m_device)
            SDL_PauseAudioDevice(m_device, 0);
    }
    ~MonitorCapture()
    {
        if (m_device)
            SDL_CloseAudioDevice(m_device);
    }
    MonitorCapture(const MonitorCapture &) = delete;
    MonitorCapture &operator=(const MonitorCapture &) = delete;
    bool ok() const { return m_device != 0; }

    /// From now on, the time of the first sounding frame is noted.
    void arm()
    {
        m_soundAt.store(-1.0);
        m_armed.store(true);
    }
    /// The time the first sounding frame since arm() reached the monitor, -1 before that.
    double soundAt() const { return m_soundAt.load(); }
    /// Waits up to @p timeoutMs for sound; the time from @p since to it, or -1.
    double waitForSound(double since, int timeoutMs = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (soundAt() < 0 && clock.elapsed() < timeoutMs)
            QThread::usleep(200);
        return soundAt() < 0 ? -1.0 : soundAt() - since;
    }
    std::size_t mark() const { return m_written.load(); }
    /// The frames recorded between two marks, interleaved.
    std::vector<float> between(std::size_t from, std::size_t to) const
    {
        return std::vector<float>(m_samples.begin() + long(from), m_samples.begin() + long(to));
    }

private:
    static void SDLCALL callback(void *userdata, Uint8 *stream, int length)
    {
        const double now = nowMs();
        auto *self = static_cast<MonitorCapture *>(userdata);
        const auto *in = reinterpret_cast<const float *>(stream);
        const std::size_t count = std::size_t(length) / sizeof(float);
        const std::size_t at = self->m_written.load();
        const std::size_t room = std::min(count, self->m_samples.size() - at);
        std::copy(in, in + room, self->m_samples.begin() + long(at));
        self->m_written.store(at + room);
        if (!self->m_armed.load())
            return;
        for (std::size_t i = 0; i < count; ++i) {
            if (std::fabs(in[i]) > kSilent) {
                // The buffer ends now; its frame i arrived (frames after it) earlier.
                const double framesLater = double(count - i) / 2.0;
                self->m_soundAt.store(now - framesLater * 1000.0 / kRate);
                self->m_armed.store(false);
                return;
            }
        }
    }

    std::vector<float> m_samples;
    std::atomic<std::size_t> m_written { 0 };
    std::atomic<bool> m_armed { false };
    std::atomic<double> m_soundAt { -1.0 };
    SDL_AudioDeviceID m_device = 0;
    SDL_AudioSpec m_deviceFormat {};
};

/// The floor: the barest SDL player, its device opened at start.
class MinimalSdl {
public:
    MinimalSdl()
    {
        SDL_AudioSpec wanted {};
        wanted.freq = kRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = 512; // the period Tunewren asks for
        wanted.callback = &MinimalSdl::callback;
        wanted.userdata = this;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (m_device)
            SDL_PauseAudioDevice(m_device, 0);
    }
    ~MinimalSdl()
    {
        if (m_device)
            SDL_CloseAudioDevice(m_device);
    }
    MinimalSdl(const MinimalSdl &) = delete;
    MinimalSdl &operator=(const MinimalSdl &) = delete;
    bool ok() const { return m_device != 0; }
    void play(long long frames)
    {
        m_left.store(frames);
        m_frame.store(0);
    }
    bool playing() const { return m_left.load() > 0; }

private:
    static void SDLCALL callback(void *userdata, Uint8 *stream, int length)
    {
        auto *self = static_cast<MinimalSdl *>(userdata);
        auto *out = reinterpret_cast<float *>(stream);
        const int frames = length / int(2 * sizeof(float));
        for (int i = 0; i < frames; ++i) {
            float value = 0.0f;
            if (self->m_left.load(std::memory_order_relaxed) > 0) {
                value = tone(self->m_frame.fetch_add(1, std::memory_order_relaxed));
                self->m_left.fetch_sub(1, std::memory_order_relaxed);
            }
            out[2 * i] = value;
            out[2 * i + 1] = value;
        }
    }
    SDL_AudioDeviceID m_device = 0;
    std::atomic<long long> m_left { 0 };
    std::atomic<long long> m_frame { 0 };
};

bool writeTone(const QString &path, long long frames)
{
    SF_INFO info {};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<float> samples(std::size_t(frames) * 2);
    for (long long i = 0; i < frames; ++i)
        samples[std::size_t(2 * i)] = samples[std::size_t(2 * i + 1)] = tone(i);
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return true;
}

void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? -1.0 : *std::max_element(values.begin(), values.end());
}

QString sinkState()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
        { QStringLiteral("list"), QStringLiteral("sinks"), QStringLiteral("short") });
    pactl.waitForFinished(5000);
    for (const QByteArray &line : pactl.readAllStandardOutput().split('\n')) {
        if (line.contains("tunewren_null"))
            return QString::fromLatin1(line.split('\t').last().trimmed());
    }
    return QStringLiteral("(no sink)");
}

/// Silent runs of 1 ms or more between the first and the last sounding frame.
struct Silences {
    int count = 0;
    double longestMs = 0.0;
    int jumps = 0; // steps between two frames far beyond what the tone makes
};

Silences silences(const std::vector<float> &samples)
{
    Silences found;
    const std::size_t frames = samples.size() / 2;
    auto silent = [&](std::size_t f) {
        return std::fabs(samples[2 * f]) < kSilent && std::fabs(samples[2 * f + 1]) < kSilent;
    };
    std::size_t first = 0;
    while (first < frames && silent(first))
        ++first;
    std::size_t last = frames;
    while (last > first && silent(last - 1))
        --last;
    const float maxStep = 0.5f * float(2.0 * M_PI * kToneHz / kRate) * 1.5f;
    std::size_t run = 0;
    for (std::size_t f = first; f < last; ++f) {
        if (f > first && std::fabs(samples[2 * f] - samples[2 * (f - 1)]) > maxStep)
            ++found.jumps;
        if (silent(f)) {
            ++run;
            continue;
        }
        if (run >= std::size_t(kDropoutFrames)) {
            ++found.count;
            found.longestMs = std::max(found.longestMs, 1000.0 * double(run) / kRate);
        }
        run = 0;
    }
    return found;
}

int latency(bool ours, int runs, const QString &folder)
{
    MonitorCapture capture(4 + runs * 3);
    if (!capture.ok())
        return 2;
    const QString file = QDir(folder).filePath(QStringLiteral("tone.wav"));
    writeTone(file, kRate * 3 / 10);
    std::vector<double> times;
    if (ours) {
        TMediaPlayer player;
        TMediaPlayer::prepareDevice(); // as the main window does while it starts
        pump(1000);
        for (int run = 0; run <= runs; ++run) {
            capture.arm();
            const double clicked = nowMs();
            player.Close();
            player.setDeviceType(dtWaveAudio);
            player.setFileName(file);
            player.Open();
            player.Play();
            times.push_back(capture.waitForSound(clicked));
            pump(1500);
        }
    } else {
        MinimalSdl sdl;
        if (!sdl.ok())
            return 2;
        pump(1000);
        for (int run = 0; run <= runs; ++run) {
            capture.arm();
            const double triggered = nowMs();
            sdl.play(kRate * 3 / 10);
            times.push_back(capture.waitForSound(triggered));
            pump(1500);
        }
    }
    const std::vector<double> later(times.begin() + 1, times.end());
    std::printf("%s: first click %.1f ms; later clicks median %.1f ms, worst %.1f ms (%d)\n",
        ours ? "tunewren" : "minimal SDL", times.front(), median(later), worst(later), runs);
    return 0;
}

int dropouts(bool ours, int seconds, const QString &folder)
{
    MonitorCapture capture(seconds + 4);
    if (!capture.ok())
        return 2;
    const QString file = QDir(folder).filePath(QStringLiteral("long.wav"));
    writeTone(file, (long long)kRate * seconds);
    std::size_t from = 0;
    if (ours) {
        TMediaPlayer player;
        player.setFileName(file);
        player.Open();
        pump(500);
        from = capture.mark();
        player.Play();
        pump(seconds * 1000 + 800);
    } else {
        MinimalSdl sdl;
        pump(500);
        from = capture.mark();
        sdl.play((long long)kRate * seconds);
        pump(seconds * 1000 + 800);
    }
    const Silences found = silences(capture.between(from, capture.mark()));
    std::printf("%s, %d s tone: %d silent runs of 1 ms or more (longest %.1f ms)\n",
        ours ? "tunewren" : "minimal SDL", seconds, found.count, found.longestMs);
    return 0;
}

int seam(int passes, const QString &folder)
{
    MonitorCapture capture(passes / 10 + 5);
    if (!capture.ok())
        return 2;
    const QString file = QDir(folder).filePath(QStringLiteral("loop.wav"));
    writeTone(file, 4400); // 44 whole cycles: the seam continues the sine exactly
    TMediaPlayer player;
    player.setFileName(file);
    player.setLooping(true);
    QObject::connect(&player, &TMediaPlayer::PassEnded, &player, [&] {
        if (int(player.Passes()) + 1 >= passes)
            player.setLooping(false);
    });
    bool ended = false;
    QObject::connect(&player, &TMediaPlayer::Notify, &player, [&] { ended = true; });
    player.Open();
    pump(500);
    const std::size_t from = capture.mark();
    player.Play();
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < 60000)
        pump(50);
    pump(500);
    const Silences found = silences(capture.between(from, capture.mark()));
    std::printf("tunewren loop, %u passes of 100 ms: %d silent runs of 1 ms or more (longest "
                "%.1f ms), %d jumps in the waveform\n",
        player.Passes() + 1, found.count, found.longestMs, found.jumps);
    return 0;
}

int idle(const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("tone.wav"));
    writeTone(file, kRate * 3 / 10);
    TMediaPlayer player;
    {
        // Recording only while something is to be heard: a capture keeps the server awake.
        MonitorCapture capture(4);
        if (!capture.ok())
            return 2;
        player.setFileName(file);
        player.Open();
        player.Play();
        pump(1000);
        std::printf("tunewren, 0.7 s after the sound: device %s, sink %s\n",
            AudioOutput::instance().isDeviceOpen() ? "open" : "released", qPrintable(sinkState()));
    }
    pump(int(AudioOutput::kIdleRelease.count()) + 500);
    std::printf("tunewren, %.1f s after the sound: device %s, sink %s\n",
        double(AudioOutput::kIdleRelease.count()) / 1000.0 + 1.2,
        AudioOutput::instance().isDeviceOpen() ? "open" : "released", qPrintable(sinkState()));
    pump(5000);
    std::printf("tunewren, 5 s later: sink %s\n", qPrintable(sinkState()));
    std::printf("tunewren CPU while released: %.3f %% of a core\n", cpuPercentOver(5));
    MonitorCapture capture(4);
    capture.arm();
    const double clicked = nowMs();
    player.Close();
    player.Open();
    player.Play();
    std::printf("tunewren click after the release (reopens the device): %.1f ms\n",
        capture.waitForSound(clicked));
    return 0;
}

int cpu(bool ours, int seconds, const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("long.wav"));
    writeTone(file, (long long)kRate * (seconds + 2));
    double idlePercent = 0.0;
    double playing = 0.0;
    if (ours) {
        TMediaPlayer player;
        TMediaPlayer::prepareDevice();
        pump(500);
        idlePercent = cpuPercentOver(seconds);
        player.setFileName(file);
        player.Open();
        player.Play();
        playing = cpuPercentOver(seconds);
    } else {
        MinimalSdl sdl;
        pump(500);
        idlePercent = cpuPercentOver(seconds);
        sdl.play((long long)kRate * (seconds + 2));
        playing = cpuPercentOver(seconds);
    }
    std::printf("%s CPU: %.3f %% of a core while a 44.1 kHz stereo tone plays, %.3f %% with the "
                "device open and silent\n",
        ours ? "tunewren" : "minimal SDL", playing, idlePercent);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2)
        return 2;
    // Before any other SDL call: the capture is opened first, then the player's device.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "bench_soundserver: %s\n", SDL_GetError());
        return 2;
    }
    QTemporaryDir folder;
    const QString mode = arguments.at(1);
    const bool ours = arguments.size() > 2 && arguments.at(2) == QLatin1String("tunewren");
    const int count = arguments.size() > 3 ? arguments.at(3).toInt() : 0;
    try {
        if (mode == QLatin1String("latency"))
            return latency(ours, count, folder.path());
        if (mode == QLatin1String("dropouts"))
            return dropouts(ours, count, folder.path());
        if (mode == QLatin1String("seam"))
            return seam(arguments.size() > 2 ? arguments.at(2).toInt() : 30, folder.path());
        if (mode == QLatin1String("idle"))
            return idle(folder.path());
        if (mode == QLatin1String("cpu"))
            return cpu(ours, count, folder.path());
    } catch (const Exception &error) {
        std::fprintf(stderr, "bench_soundserver: %s\n", error.what());
        return 1;
    }
    std::fprintf(
        stderr, "usage: bench_soundserver latency|dropouts|cpu tunewren|sdl N, seam N, idle\n");
    return 2;
}

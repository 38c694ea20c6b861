// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the audio player the way a user meets it, each figure beside a peer:
//
//   bench_playback latency FILE [RUNS]      Open+Play to the first frame the device takes,
//                                           beside SDL opening a device afresh (in a child
//                                           process: `bench_playback fresh RUNS`)
//   bench_playback waveformlatency FILE BIG RUNS
//                                           Open+Play of FILE to the first frame, with and
//                                           without BIG's waveform worked out meanwhile,
//                                           the two kinds of run taken in turn
//   bench_playback memory FILE SECONDS      peak RSS while FILE plays, beside the idle process
//   bench_playback cpu FILE SECONDS         CPU while FILE plays, beside the idle device
//   bench_playback loopgap FILE PASSES      silence between loop passes (disk driver), beside
//                                           one device period
//   bench_playback makewav PATH BYTES       writes a sparse 16-bit stereo 44.1 kHz WAV
//   bench_playback makesignal PATH FRAMES   writes a 16-bit stereo 44.1 kHz WAV that is
//                                           never silent, so each pass can be found
//   bench_playback peer SECONDS COMMAND...  runs COMMAND for SECONDS, prints its peak RSS
//
// The sound driver is SDL's: the script picks dummy or disk through SDL_AUDIODRIVER.

#include "ProcessCpu.h"
#include "platform/audio/analysis/WaveformScan.h"
#include "platform/audio/player/AudioOutput.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/errors/Exception.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The time one device buffer covers: 512 frames at 44100 Hz give 1000 * 512 / 44100 = 11.61 ms. A
// rate of 0 gives 0 rather than a division by zero.
double periodMs()
{
    const SDL_AudioSpec &device = AudioOutput::instance().deviceFormat();
    return device.freq > 0 ? 1000.0 * device.samples / device.freq : 0.0;
}

// Takes its values by copy, so sorting leaves the caller's list in run order. An even count
// averages the two middle values: 1, 2, 4, 9 gives 3. An empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // The index is the fraction of the count, rounded down and held to the last element. With 50
    // values and 0.95 it is 47, the 48th smallest; with 10 values it is 9, which is the maximum.
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

double maximum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

/// Runs the posted notices, so that the queue does not grow between runs.
void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

/// The time until @p done holds, polled every 50 microseconds; -1 after @p timeoutMs.
template<typename Condition>
double millisecondsUntil(const QElapsedTimer &clock, Condition done, int timeoutMs = 2000)
{
    // The condition is tested before the timeout. Both the timeout and the result count from the
    // caller's start of the clock, so the time includes whatever the caller did between starting
    // the clock and calling this.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return -1.0;
        QThread::usleep(50);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// The peer of the latency: what a player that opens a device for each file waits for.
std::atomic<bool> g_freshCallbackRan { false };

// SDL calls this on its audio thread while openFreshDevice() polls from the main one, so the flag
// between them is atomic. The buffer has to be filled on every call; zero bytes are silence in
// float32.
void SDLCALL freshCallback(void *, Uint8 *stream, int length)
{
    std::memset(stream, 0, std::size_t(length));
    g_freshCallbackRan.store(true);
}

// Times one device from before the open to its first callback, or returns -1 if it can't be opened
// or no callback comes in time.
double openFreshDevice()
{
    SDL_AudioSpec wanted {};
    wanted.freq = 44100;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = &freshCallback;
    // Without this reset, the flag left set by the previous run would end the wait at once. It has
    // to come before the device is unpaused.
    g_freshCallbackRan.store(false);
    QElapsedTimer clock;
    clock.start();
    SDL_AudioSpec obtained {};
    // The last argument allows no changes to the format, so SDL converts where the hardware
    // differs and the callback gets exactly what was asked for.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    // Its period is the one ours has (512 frames at 44.1 kHz), so the two waits compare.
    if (!device)
        return -1.0;
    // SDL opens a device paused; the callback the wait looks for comes only after this call.
    SDL_PauseAudioDevice(device, 0);
    const double ms = millisecondsUntil(clock, [] { return g_freshCallbackRan.load(); });
    // Closed after the time is taken, so the cost of closing is not part of the figure.
    SDL_CloseAudioDevice(device);
    return ms;
}

/// The peer, in a process of its own: SDL's dummy driver opens one device per process.
int fresh(int runs)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 2;
    for (int run = 0; run < runs; ++run) {
        // Waits 1.0, 4.7, 8.4, then 1.1 ms and so on, the same series latency() uses, so both
        // sides start at the same spread of points.
        QThread::usleep(unsigned(1000 + (run * 3700) % 11000));
        // One number per line on standard output is what freshInChild() parses; anything else
        // printed there in this mode would be read as a time.
        std::printf("%.3f\n", openFreshDevice());
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}

// Runs this same executable in its "fresh" mode and reads the times from its output. The call
// blocks until the child ends, up to 120 seconds. If the child prints nothing, the list is empty
// and its median shows as 0.
std::vector<double> freshInChild(int runs)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("fresh"), QString::number(runs) });
    child.waitForFinished(120000);
    std::vector<double> times;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // The output ends in a newline, so the split leaves an empty last piece; taken as a number
        // it would add a false time of 0.
        if (!line.trimmed().isEmpty())
            times.push_back(line.toDouble());
    }
    return times;
}

int latency(const QString &file, int runs)
{
    // The peer is measured first, before this process opens its own device, so the child has the
    // driver to itself.
    const std::vector<double> fresh = freshInChild(runs);
    TMediaPlayer player;
    player.setDeviceType(dtWaveAudio);
    player.setFileName(file);

    // The first open also opens the device: reported apart, it is paid once per run of
    // the program.
    QElapsedTimer clock;
    clock.start();
    player.Open();
    player.Play();
    // A position above 0 is the sign that the device has taken frames of the file. The clock
    // started before Open(), so opening is part of the wait.
    const double first = millisecondsUntil(clock, [&] { return player.Position() > 0; });
    player.Close();
    drainEvents();

    std::vector<double> ours;
    for (int run = 0; run < runs; ++run) {
        // The device takes a period at a time; start each run at a different point of one.
        QThread::usleep(unsigned(1000 + (run * 3700) % 11000));
        clock.start();
        player.Open();
        player.Play();
        ours.push_back(millisecondsUntil(clock, [&] { return player.Position() > 0; }));
        player.Close();
        drainEvents();
    }
    const double period = periodMs();
    std::printf("device period: %.2f ms (%d frames at %d Hz)\n", period,
        AudioOutput::instance().deviceFormat().samples,
        AudioOutput::instance().deviceFormat().freq);
    std::printf("first Open+Play of the process (opens the device): %.2f ms\n", first);
    std::printf("Open+Play to first frame taken: median %.2f ms, p95 %.2f ms, max %.2f ms (%d "
                "runs)\n",
        median(ours), percentile(ours, 0.95), maximum(ours), runs);
    std::printf("peer, SDL device opened afresh to first callback: median %.2f ms, max %.2f ms\n",
        median(fresh), maximum(fresh));
    // The guard covers a peer that gave no usable times: the ratio then prints as 0.
    std::printf("ratio ours/fresh (median): %.2f\n",
        median(fresh) > 0 ? median(ours) / median(fresh) : 0.0);
    // With 512 frames at 44.1 kHz the goal is 11.61 + 2 = 13.61 ms. A miss is only printed; the
    // exit code stays 0.
    const double goal = period + 2.0;
    std::printf("goal: max within one period + 2 ms = %.2f ms: %s\n", goal,
        maximum(ours) <= goal ? "met" : "NOT met");
    return 0;
}

// The player waits for a waveform of its own only after the first sound; this puts one
// beside every other start, the harder case of a user clicking on while the last file's
// waveform is still being worked out.
int waveformLatency(const QString &file, const QString &big, int runs)
{
    TMediaPlayer player;
    player.setDeviceType(dtWaveAudio);
    player.setFileName(file);
    player.Open(); // the device's own opening, paid once, is not what is measured
    player.Play();
    player.Close();
    drainEvents();

    std::vector<double> plain;
    std::vector<double> beside;
    QElapsedTimer clock;
    for (int run = 0; run < 2 * runs; ++run) {
        QThread::usleep(unsigned(1000 + (run * 3700) % 11000));
        const bool withWaveform = run % 2 == 1;
        std::shared_ptr<WaveformScan> scan;
        if (withWaveform) {
            scan = WaveformScan::start(big, 1600);
            QThread::usleep(2000); // reading by now
        }
        clock.start();
        player.Open();
        player.Play();
        const double ms = millisecondsUntil(clock, [&] { return player.Position() > 0; });
        (withWaveform ? beside : plain).push_back(ms);
        player.Close();
        if (scan)
            scan->cancel();
        drainEvents();
    }
    std::printf("Open+Play to first frame, nothing else: median %.2f ms, p95 %.2f ms, max %.2f "
                "ms (%d runs)\n",
        median(plain), percentile(plain, 0.95), maximum(plain), runs);
    std::printf("the same beside a waveform being worked out: median %.2f ms, p95 %.2f ms, max "
                "%.2f ms (%d runs)\n",
        median(beside), percentile(beside, 0.95), maximum(beside), runs);
    std::printf("difference of the medians: %+.2f ms\n", median(beside) - median(plain));
    return 0;
}

// Reads one number from the kernel's status text: a line such as "VmHWM:   12345 kB" gives 12345.
// Returns -1 if the file can't be opened or has no such field.
long procStatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match, not just the start of a longer one.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The kernel's peak only rises, so without a reset an earlier high point, such as start-up, would
// hide what the next phase uses. If the file can't be opened, the old peak stays.
void resetPeakRss()
{
    // Writing 5 to clear_refs resets VmHWM to the current RSS.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int memory(const QString &file, int seconds)
{
    TMediaPlayer player;
    player.setDeviceType(dtWaveAudio);
    // Idle: the program with its device open and nothing playing.
    player.setFileName(QString());
    player.Open();
    QThread::msleep(300);
    drainEvents();
    // Drops the peak reached while the program started and the device opened, so the idle figure
    // shows the settled state only.
    resetPeakRss();
    QThread::msleep(200);
    const long idle = procStatusKb("VmHWM");

    // The second reset comes before the file is opened, so memory used by opening it counts
    // towards playing, not only what playback needs later.
    resetPeakRss();
    player.setFileName(file);
    player.Open();
    player.Play();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QThread::msleep(100);
        drainEvents();
    }
    const qint32 position = player.Position();
    const qint32 length = player.Length();
    // Read before Close(), with the peak covering the opening and the whole playing time. The
    // kernel keeps the peak itself, so short rises between two wake-ups are not missed.
    const long playing = procStatusKb("VmHWM");
    player.Close();

    std::printf("file: %s (%.2f GB, %d s long), played %.1f s of it\n", qPrintable(file),
        double(QFileInfo(file).size()) / 1e9, length / 1000, position / 1000.0);
    std::printf("peak RSS idle (device open, nothing playing): %ld kB\n", idle);
    std::printf("peak RSS while playing: %ld kB (+%ld kB over idle)\n", playing, playing - idle);
    std::printf(
        "goal: within 16 MB of idle: %s\n", playing - idle <= 16 * 1024 ? "met" : "NOT met");
    return 0;
}

int cpu(const QString &file, int seconds)
{
    TMediaPlayer player;
    player.setDeviceType(dtWaveAudio);
    // Opened with no file name set yet, so the first measurement sees the device running without a
    // file.
    player.Open();
    const double idle = cpuPercentOver(seconds);
    player.setFileName(file);
    player.Open();
    player.Play();
    const double playing = cpuPercentOver(seconds);
    // Has to be read before Close(). If the file ran out during the measurement, part of the time
    // was silent and the CPU figure is too low, which the printed note points out.
    const bool stillPlaying = player.Mode() == mpPlaying;
    player.Close();
    std::printf("CPU idle (device open, silence): %.3f %% of a core\n", idle);
    std::printf("CPU while playing %s: %.3f %% of a core%s\n",
        qPrintable(QFileInfo(file).fileName()), playing,
        stillPlaying ? "" : " (the file ended early: use a longer one)");
    std::printf("ratio playing/idle: %.2f\n", idle > 0 ? playing / idle : 0.0);
    std::printf("goal: under 1 %% of a core: %s\n", playing < 1.0 ? "met" : "NOT met");
    return 0;
}

// Returns the whole file as interleaved floats, or an empty list if it can't be opened. The
// channel count is written only on success, so the caller has to initialise it.
std::vector<float> readAll(const QString &path, int *channels)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples(std::size_t(info.frames) * std::size_t(info.channels));
    // Shrinks the list to the frames really read, in case the file holds fewer than its header
    // announces.
    samples.resize(std::size_t(sf_readf_float(file, samples.data(), info.frames))
        * std::size_t(info.channels));
    sf_close(file);
    *channels = info.channels;
    return samples;
}

// Plays the file the given number of times through SDL's disk driver, then finds each pass in the
// raw recording by exact comparison. The frames between the end of one match and the start of the
// next are the gap. This needs a signal that doesn't repeat within itself, such as makesignal()
// writes.
int loopgap(const QString &file, int passes)
{
    const QByteArray recording = qgetenv("SDL_DISKAUDIOFILE");
    if (qgetenv("SDL_AUDIODRIVER") != "disk" || recording.isEmpty()) {
        std::fprintf(stderr, "loopgap needs SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE\n");
        return 2;
    }
    int channels = 0;
    const std::vector<float> samples = readAll(file, &channels);
    if (samples.empty() || channels != 2) {
        std::fprintf(stderr, "loopgap needs a 16-bit stereo 44.1 kHz file\n");
        return 2;
    }
    TMediaPlayer player;
    player.setDeviceType(dtWaveAudio);
    player.setFileName(file);
    int notices = 0;
    // What the main window does in loop mode.
    QObject::connect(&player, &TMediaPlayer::Notify, &player, [&] {
        // The player is the connection's context object, so this runs on the main thread's event
        // loop and the plain counter needs no lock.
        ++notices;
        if (notices == passes)
            player.Close();
        else if (player.Mode() == mpStopped) {
            player.Rewind();
            player.Play();
        }
    });
    player.Open();
    const SDL_AudioSpec device = AudioOutput::instance().deviceFormat();
    // The recording is compared byte for byte with the file's samples as floats, so a device in
    // another format, rate or channel count could never match.
    if (device.freq != 44100 || device.channels != 2 || device.format != AUDIO_F32SYS) {
        std::fprintf(stderr, "the device is not float32 stereo 44.1 kHz\n");
        return 2;
    }
    player.Play();
    QElapsedTimer clock;
    clock.start();
    while (notices < passes && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The driver writes through a buffer: wait until every pass has reached the disk.
    QFile raw(QString::fromLocal8Bit(recording));
    const std::size_t fileFrames = samples.size() / 2;
    QByteArray bytes;
    std::vector<std::size_t> starts;
    clock.start();
    // Each round reads the recording again from the start and searches it afresh, since an earlier
    // read may have stopped in the middle of a pass. It gives up after 5 seconds with the passes
    // found so far.
    do {
        QThread::msleep(50);
        if (!raw.isOpen() && !raw.open(QIODevice::ReadOnly))
            return 2;
        raw.seek(0);
        bytes = raw.readAll();
        const auto *out = reinterpret_cast<const float *>(bytes.constData());
        const std::size_t outFrames = std::size_t(bytes.size()) / (2 * sizeof(float));
        starts.clear();
        for (std::size_t at = 0; at + fileFrames <= outFrames; ++at) {
            if (std::memcmp(out + 2 * at, samples.data(), samples.size() * sizeof(float)) == 0) {
                starts.push_back(at);
                // Together with the loop's own step this goes on at the first frame after the
                // match. With 4410 frames matched at 1000, the next one tried is 5410, so a pass
                // that follows without a gap is still found.
                at += fileFrames - 1;
            }
        }
    } while (starts.size() < std::size_t(passes) && clock.elapsed() < 5000);
    std::vector<double> gaps;
    // Starts at 1000 and 5922 with a 4410-frame file give 5922 - 5410 = 512 frames of gap. There
    // is one gap fewer than there are passes found.
    for (std::size_t i = 1; i < starts.size(); ++i)
        gaps.push_back(double(starts[i]) - double(starts[i - 1] + fileFrames));
    const double period = device.samples;
    std::printf("passes found in the recording: %zu of %d (each exact, sample for sample)\n",
        starts.size(), passes);
    const auto overPeriod
        = std::count_if(gaps.begin(), gaps.end(), [&](double gap) { return gap > device.samples; });
    std::printf("silence between passes: median %.0f frames (%.2f ms), p95 %.0f frames, max "
                "%.0f frames (%.2f ms)\n",
        median(gaps), median(gaps) * 1000.0 / device.freq, percentile(gaps, 0.95), maximum(gaps),
        maximum(gaps) * 1000.0 / device.freq);
    std::printf("device period: %.0f frames (%.2f ms); ratio max gap/period: %.2f; gaps over a "
                "period: %ld of %zu\n",
        period, periodMs(), maximum(gaps) / period, long(overPeriod), gaps.size());
    // The count is checked too, because with fewer than two passes found there are no gaps, and
    // the maximum of an empty list is 0, which would pass as met.
    std::printf("goal: at most one device period: %s\n",
        starts.size() == std::size_t(passes) && maximum(gaps) <= period ? "met" : "NOT met");
    return 0;
}

// The data size is rounded down to whole 4-byte frames, so 1001 bytes become 1000. It is also
// capped so that the size plus 36 still fits the header's 32-bit field: the largest is 4294967256.
int makewav(const QString &path, qint64 bytes)
{
    // A plain 44-byte header, then a hole: the file takes no disk and reads as silence.
    const quint32 dataSize = quint32(std::min<qint64>(bytes, 0xFFFFFFFFLL - 36) & ~3LL);
    unsigned char header[44] = { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't',
        ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0, 'd', 'a',
        't', 'a', 0, 0, 0, 0 };
    // The RIFF size counts everything after its own first 8 bytes: the other 36 bytes of the
    // header and the data.
    const quint32 riffSize = dataSize + 36;
    // WAV stores its sizes low byte first: 1000 is written as E8 03 00 00.
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = (riffSize >> (8 * i)) & 0xff;
        header[40 + i] = (dataSize >> (8 * i)) & 0xff;
    }
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 2;
    // Extending the file with ftruncate makes the hole. It is tried only after the whole header
    // has been written.
    const bool ok = ::write(fd, header, sizeof header) == ssize_t(sizeof header)
        && ::ftruncate(fd, off_t(sizeof header) + off_t(dataSize)) == 0;
    ::close(fd);
    return ok ? 0 : 2;
}

int makesignal(const QString &path, qint64 frames)
{
    SF_INFO info {};
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    info.channels = 2;
    info.samplerate = 44100;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return 2;
    std::vector<short> samples(std::size_t(frames) * 2);
    for (qint64 frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < 2; ++channel) {
            // An odd saw: never zero, and no frame repeats within 16383 frames.
            const int step = int((frame * 37 + channel * 1001) % 16383) - 8191;
            // Doubling and adding 1 makes each value odd. Steps run from -8191 to 8191, so samples
            // run from -16381 to 16383, within 16 bits. Frame 0 holds -16381 on the left and
            // -14379 on the right.
            samples[std::size_t(frame * 2 + channel)] = short(step * 2 + 1);
        }
    }
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok ? 0 : 2;
}

// Starts the command as a child, lets it run for at most the given time, and prints the peak
// memory the kernel reports when the child is reaped.
int peer(int seconds, const QStringList &command)
{
    std::vector<QByteArray> storage;
    for (const QString &argument : command)
        storage.push_back(QFile::encodeName(argument));
    // These pointers lead into the byte arrays of storage, which therefore has to be complete
    // first and stay alive until the child has called execvp. The list must end in a null pointer.
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The command's own output is discarded, so that the peak is the only thing on standard
        // output.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0)
        return 2;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    rusage usage {};
    // With WNOHANG the call returns 0 while the child still runs. The usage is filled in only once
    // the child has ended, so a command that finishes early leaves the loop here with its figures.
    while (::wait4(child, &status, WNOHANG, &usage) == 0) {
        if (clock.elapsed() > seconds * 1000) {
            ::kill(child, SIGTERM);
            ::wait4(child, &status, 0, &usage);
            // The blocking wait just before this has collected the usage after SIGTERM; it lasts
            // until the command has really ended.
            break;
        }
        QThread::msleep(20);
    }
    // On Linux ru_maxrss is in kilobytes, the same unit as the figures of memory().
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    try {
        if (mode == QLatin1String("latency") && arguments.size() >= 3)
            return latency(arguments.at(2), arguments.value(3, QStringLiteral("50")).toInt());
        if (mode == QLatin1String("waveformlatency") && arguments.size() >= 5)
            return waveformLatency(arguments.at(2), arguments.at(3), arguments.at(4).toInt());
        if (mode == QLatin1String("memory") && arguments.size() >= 4)
            return memory(arguments.at(2), arguments.at(3).toInt());
        if (mode == QLatin1String("cpu") && arguments.size() >= 4)
            return cpu(arguments.at(2), arguments.at(3).toInt());
        if (mode == QLatin1String("loopgap") && arguments.size() >= 4)
            return loopgap(arguments.at(2), arguments.at(3).toInt());
        if (mode == QLatin1String("fresh") && arguments.size() >= 3)
            return fresh(arguments.at(2).toInt());
        if (mode == QLatin1String("makewav") && arguments.size() >= 4)
            return makewav(arguments.at(2), arguments.at(3).toLongLong());
        if (mode == QLatin1String("makesignal") && arguments.size() >= 4)
            return makesignal(arguments.at(2), arguments.at(3).toLongLong());
        if (mode == QLatin1String("peer") && arguments.size() >= 4)
            return peer(arguments.at(2).toInt(), arguments.mid(3));
    } catch (const Exception &error) {
        std::fprintf(stderr, "bench_playback: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr,
        "usage: bench_playback latency|waveformlatency|memory|cpu|loopgap|makewav|makesignal|peer "
        "...\n");
    return 2;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform the percent bar draws, timed beside a plain read of the same file.
//
//   bench_waveform make-long PATH      a 10-minute 48 kHz 24-bit stereo file
//   bench_waveform make-rf64 PATH      a sparse 5 GB 16-bit stereo RF64 file
//   bench_waveform scan PATH COLUMNS   seconds to the whole waveform, frames read, CPU seconds
//   bench_waveform read PATH           the same for libsndfile reading every frame
//
// The scan runs at the idle priority the program gives it, so on a busy machine its time
// waits for the processor; its CPU seconds tell its own cost apart.
#include "ProcessCpu.h"
#include "platform/audio/analysis/WaveformScan.h"

#include "support/LargeWav.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using SndFile = std::unique_ptr<SNDFILE, decltype(&sf_close)>;

constexpr int kRate = 48000;

int makeLong(const QString &path)
{
    SF_INFO info {};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SndFile file(sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info), &sf_close);
    if (!file)
        return 1;
    // A tone whose loudness swells and fades every few seconds, so the waveform has a shape.
    constexpr sf_count_t block = 48000;
    std::vector<float> samples(std::size_t(block) * 2);
    for (sf_count_t start = 0; start < sf_count_t(kRate) * 600; start += block) {
        for (sf_count_t i = 0; i < block; ++i) {
            const double t = double(start + i) / kRate;
            const double level = 0.5 + 0.45 * std::sin(2 * std::numbers::pi * t / 7.0);
            const double value = level * std::sin(2 * std::numbers::pi * 220.0 * t);
            samples[std::size_t(i) * 2] = float(value);
            samples[std::size_t(i) * 2 + 1] = float(-value);
        }
        if (sf_writef_float(file.get(), samples.data(), block) != block)
            return 1;
    }
    return 0;
}

int makeRf64(const QString &path)
{
    const qint64 frames = LargeWav::framesBeyond(5'000'000'000, 2);
    std::vector<LargeWav::Region> regions;
    // A burst of sound every tenth of the file; the rest is a hole that reads as silence.
    for (int tenth = 0; tenth < 10; ++tenth) {
        std::vector<float> burst(std::size_t(kRate) * 2);
        for (std::size_t i = 0; i < burst.size(); ++i)
            burst[i] = (i / 2) % 2 ? 0.5F : -0.5F;
        regions.push_back({ frames / 10 * tenth + frames / 20, std::move(burst) });
    }
    return LargeWav::write(path, LargeWav::Container::Rf64, frames, 2, kRate, regions) ? 0 : 1;
}

int scan(const QString &path, int columns)
{
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const std::shared_ptr<WaveformScan> waveform = WaveformScan::start(path, columns);
    // The bar looks every tenth of a second; a finer look here only sharpens the figure.
    while (!waveform->finished())
        QThread::usleep(500);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (int(waveform->snapshot().columns.size()) != columns) {
        std::fprintf(stderr, "bench_waveform: the waveform is incomplete\n");
        return 1;
    }
    std::printf("%.3f %lld %.3f\n", seconds, static_cast<long long>(waveform->framesRead()),
        cpuSeconds() - cpuBefore);
    return 0;
}

int readAll(const QString &path)
{
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    SF_INFO info {};
    SndFile file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info), &sf_close);
    if (!file)
        return 1;
    // The same block and the same work per sample as the scan, without its choices.
    std::vector<float> buffer(std::size_t(4096) * std::size_t(info.channels));
    float low = 0.0F;
    float high = 0.0F;
    long long frames = 0;
    while (const sf_count_t got = sf_readf_float(file.get(), buffer.data(), 4096)) {
        if (got < 0)
            break;
        for (std::size_t i = 0; i < std::size_t(got) * std::size_t(info.channels); ++i) {
            low = buffer[i] < low ? buffer[i] : low;
            high = buffer[i] > high ? buffer[i] : high;
        }
        frames += got;
    }
    std::printf(
        "%.3f %lld %.3f\n", double(timer.nsecsElapsed()) / 1e9, frames, cpuSeconds() - cpuBefore);
    std::fprintf(stderr, "peaks %.3f %.3f\n", double(low), double(high));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(1);
    const QString path = arguments.value(2);
    if (mode == QLatin1String("make-long") && arguments.size() == 3)
        return makeLong(path);
    if (mode == QLatin1String("make-rf64") && arguments.size() == 3)
        return makeRf64(path);
    if (mode == QLatin1String("scan") && arguments.size() == 4)
        return scan(path, arguments.at(3).toInt());
    if (mode == QLatin1String("read") && arguments.size() == 3)
        return readAll(path);
    std::fprintf(stderr,
        "usage: bench_waveform make-long|make-rf64|read PATH, bench_waveform scan PATH COLUMNS\n");
    return 2;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// What the audio player sends to the device, sample by sample, recorded with SDL's disk
// driver. The device is process-wide, so this executable uses the disk driver for all
// its cases and tst_mediaplayer the dummy one.
//
// The disk driver writes silence whenever nothing plays and pads to whole periods, so
// the cases look for the file's own samples in the recording, not at its length.
#include "platform/audio/player/AudioOutput.h"
#include "platform/audio/player/MediaPlayer.h"
#include "support/DeviceRecording.h"
#include "support/PlayerRecordingFixture.h"
#include "support/WavFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

// GCC names a sanitizer build by a macro, Clang by a feature.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TUNEWREN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define TUNEWREN_SANITIZED 1
#endif
#endif
#ifndef TUNEWREN_SANITIZED
#define TUNEWREN_SANITIZED 0
#endif

namespace {

constexpr int kRate = DeviceRecording::kRate;
constexpr int kChannels = DeviceRecording::kChannels;
constexpr int kNoticeTimeoutMs = 3000;
// The disk driver writes in real time from a thread of its own: on a loaded machine the
// recording can trail the notices by seconds.
constexpr int kRecordingTimeoutMs = 10000;

using Frames = DeviceRecording::Frames;

bool sameFrame(const float *a, const float *b)
{
    return std::memcmp(a, b, sizeof(float) * kChannels) == 0;
}

/// Threads that keep cores busy while they live, so that the decoder and the device's
/// thread have to compete for them.
class BusyThreads {
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyThreads()
    {
        m_stop.store(true);
        for (std::thread &thread : m_threads)
            thread.join();
    }
    BusyThreads(const BusyThreads &) = delete;
    BusyThreads &operator=(const BusyThreads &) = delete;

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

} // namespace

class TestPlaybackOutput : public PlayerRecordingFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void playSendsTheFileOnce();
    void loopSendsItAgainWithAShortGap();
    void loopIsSampleExact_data();
    void loopIsSampleExact();
    void loopCutToNothingStops();
    void stopThenPlayGoesOnWhereItStopped();
    void fileInAnotherFormatIsConverted();

private:
    /// The frames the device has written since init().
    Frames recorded() const { return m_recording->recorded(); }
    /// The frames written since init(), once they hold @p count complete copies of
    /// @p file followed by a period of silence (the driver writes through a buffer).
    Frames recordedWith(const Frames &file, int count) const;
    /// Where each complete copy of @p file starts in @p out, in frames.
    static QList<qsizetype> passes(const Frames &out, const Frames &file);
    /// How many times the file's first frame appears in @p out.
    static int starts(const Frames &out, const Frames &file);
};

void TestPlaybackOutput::initTestCase()
{
    m_recording = std::make_unique<DeviceRecording>();
    const SDL_AudioSpec &device = AudioOutput::instance().deviceFormat();
    // The cases compare float32 stereo 44.1 kHz samples; the disk driver takes that as is.
    QCOMPARE(device.format, SDL_AudioFormat(AUDIO_F32SYS));
    QCOMPARE(int(device.channels), kChannels);
    QCOMPARE(device.freq, kRate);
}

void TestPlaybackOutput::init()
{
    createPlayer();
}

void TestPlaybackOutput::cleanup()
{
    tearDownPlayer();
}

Frames TestPlaybackOutput::recordedWith(const Frames &file, int count) const
{
    const qsizetype period = AudioOutput::instance().deviceFormat().samples;
    const qsizetype fileFrames = qsizetype(file.size()) / kChannels;
    Frames out;
    (void)QTest::qWaitFor(
        [&] {
            out = recorded();
            const QList<qsizetype> found = passes(out, file);
            return found.size() >= count
                && qsizetype(out.size()) / kChannels >= found.last() + fileFrames + period;
        },
        kRecordingTimeoutMs);
    return out;
}

QList<qsizetype> TestPlaybackOutput::passes(const Frames &out, const Frames &file)
{
    QList<qsizetype> found;
    const qsizetype fileFrames = qsizetype(file.size()) / kChannels;
    for (qsizetype at = DeviceRecording::find(out, file); at >= 0;
         at = DeviceRecording::find(out, file, at + fileFrames))
        found.append(at);
    return found;
}

int TestPlaybackOutput::starts(const Frames &out, const Frames &file)
{
    int count = 0;
    for (std::size_t at = 0; at + kChannels <= out.size(); at += kChannels)
        count += sameFrame(&out[at], file.data()) ? 1 : 0;
    return count;
}

void TestPlaybackOutput::playSendsTheFileOnce()
{
    const QString path = writeSignal(QStringLiteral("once.wav"), 6615);
    const Frames file = WavFixture::read(path);
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    const Frames out = recordedWith(file, 1);
    // Every sample exactly as the file holds it, in one piece, and no second time.
    QCOMPARE(passes(out, file).size(), 1);
    QCOMPARE(starts(out, file), 1);
    // And nothing but silence after it: the device took the last frame, then the notice.
    const qsizetype end = (passes(out, file).first() + 6615) * kChannels;
    for (std::size_t at = std::size_t(end); at < out.size(); at += kChannels)
        QVERIFY(DeviceRecording::silentFrame(out, qsizetype(at) / kChannels));
}

void TestPlaybackOutput::loopSendsItAgainWithAShortGap()
{
    // What MediaPlayer1Notify does in loop mode, six passes over.
    const int frames = 2205;
    const int count = 6;
    const QString path = writeSignal(QStringLiteral("loop.wav"), frames);
    const Frames file = WavFixture::read(path);
    int notices = 0;
    connect(m_player.get(), &TMediaPlayer::Notify, this, [&] {
        ++notices;
        if (notices == count)
            m_player->Close();
        else if (m_player->Mode() == mpStopped) {
            m_player->Rewind();
            m_player->Play();
        }
    });
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(notices, count, kNoticeTimeoutMs);

    const Frames out = recordedWith(file, count);
    const QList<qsizetype> found = passes(out, file);
    QCOMPARE(found.size(), count);
    QCOMPARE(starts(out, file), count);
    // Between two passes only silence: the restart neither overlaps nor cuts a pass.
    QList<qsizetype> gaps;
    for (qsizetype i = 1; i < found.size(); ++i)
        gaps.append(found[i] - (found[i - 1] + frames));
    std::sort(gaps.begin(), gaps.end());
    QVERIFY(gaps.first() >= 0);
    // A restart that waits for anything but the next device period shows in every pass;
    // a busy machine delaying the odd one does not, so the median is what is held to a
    // period (the benchmark reports the longest).
    const qsizetype period = AudioOutput::instance().deviceFormat().samples;
    QVERIFY2(gaps.at(gaps.size() / 2) <= period,
        qPrintable(QStringLiteral("median gap of %1 frames, period %2")
                       .arg(gaps.at(gaps.size() / 2))
                       .arg(period)));
}

void TestPlaybackOutput::loopIsSampleExact_data()
{
    QTest::addColumn<int>("busyThreads");
    QTest::addColumn<int>("frames");
    QTest::newRow("quiet machine") << 0 << 2205;
    QTest::newRow("both cores busy") << 2 << 2205;
    QTest::newRow("file shorter than a device period") << 0 << 300;
    QTest::newRow("file of a single frame, both cores busy") << 2 << 1;
}

void TestPlaybackOutput::loopIsSampleExact()
{
    // The player loops by itself: the output is the file over and over, each pass's last
    // frame followed at once by the next pass's first, nothing added, repeated or dropped.
    QFETCH(int, busyThreads);
    QFETCH(int, frames);
#if TUNEWREN_SANITIZED
    // The sanitizers slow the decoder several times over: a one-frame file wraps 44,100
    // times a second (a seek and two reads each), which an instrumented decoder cannot
    // keep up with while both cores are busy. The plain build runs it.
    if (frames == 1 && busyThreads > 0)
        QSKIP("too slow under a sanitizer to keep ahead of the device");
#endif
    const quint32 wanted = frames < 300 ? 600 : 6;
    const QString path = writeSignal(QStringLiteral("seam.wav"), frames);
    const Frames file = WavFixture::read(path);
    QCOMPARE(qsizetype(file.size()), qsizetype(frames) * kChannels);
    auto load = std::make_unique<BusyThreads>(busyThreads);
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    QSignalSpy passEnds(m_player.get(), &TMediaPlayer::PassEnded);
    connect(m_player.get(), &TMediaPlayer::PassEnded, this, [&] {
        // Looping off ends the play at the end of the pass under way.
        if (m_player->Passes() + 1 >= wanted)
            m_player->setLooping(false);
    });
    m_player->setLooping(true);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QVERIFY(notices.wait(20000));
    load.reset(); // the recording is checked on a machine no busier than it was
    QCOMPARE(notices.count(), 1);
    QCOMPARE(m_player->Mode(), int(mpStopped));
    // However late the UI thread was, the play ends at the end of a pass.
    const qsizetype played = qsizetype(m_player->Passes()) + 1;
    QVERIFY(played >= qsizetype(wanted));
    QCOMPARE(qsizetype(passEnds.count()), played - 1);

    Frames expected;
    for (qsizetype i = 0; i < played; ++i)
        expected.insert(expected.end(), file.begin(), file.end());
    const Frames out = recordedWith(expected, 1);
    const QList<qsizetype> found = passes(out, expected);
    QCOMPARE(found.size(), 1);
    // Silence before and after: not a frame more than the passes.
    for (qsizetype at = 0; at < qsizetype(out.size()) / kChannels; ++at) {
        if (at == found.first())
            at += qsizetype(expected.size()) / kChannels;
        if (at < qsizetype(out.size()) / kChannels)
            QVERIFY2(DeviceRecording::silentFrame(out, at),
                qPrintable(QStringLiteral("sound at frame %1").arg(at)));
    }
}

void TestPlaybackOutput::loopCutToNothingStops()
{
    // A looping file cut to nothing while it plays ends after what was read, rather than
    // starting again and ending at once for ever.
    const QString path = writeSignal(QStringLiteral("cut.wav"), 4410);
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    int restarts = 0;
    // What MediaPlayer1Notify does in loop mode.
    connect(m_player.get(), &TMediaPlayer::Notify, this, [&] {
        if (m_player->Mode() == mpStopped) {
            ++restarts;
            m_player->Rewind();
            m_player->Play();
        }
    });
    m_player->setLooping(true);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->Passes() >= 1, kNoticeTimeoutMs);
    QVERIFY(QFile::resize(path, 0));
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Mode(), int(mpStopped));
    QVERIFY(!notices.wait(300));
    QCOMPARE(notices.count(), 1);
    QCOMPARE(restarts, 1); // refused: nothing plays
    QCOMPARE(m_player->Mode(), int(mpStopped));
    // And the device writes silence again.
    const Frames tail(recorded());
    QVERIFY(!tail.empty());
    QVERIFY(DeviceRecording::silentFrame(tail, qsizetype(tail.size()) / kChannels - 1));
}

void TestPlaybackOutput::stopThenPlayGoesOnWhereItStopped()
{
    // The stop discards what was decoded ahead and not played: the play after it must
    // neither skip nor repeat a frame.
    const int frames = 13230;
    const QString path = writeSignal(QStringLiteral("resume.wav"), frames);
    const Frames file = WavFixture::read(path);
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->Position() >= 100, 2000);
    m_player->Stop();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));

    // All of the file must be on disk by now, followed by silence.
    const Frames tail(file.end() - 64 * kChannels, file.end());
    const Frames out = recordedWith(tail, 1);
    Frames sounding;
    for (std::size_t at = 0; at + kChannels <= out.size(); at += kChannels) {
        if (!DeviceRecording::silentFrame(out, qsizetype(at) / kChannels))
            sounding.insert(sounding.end(), out.begin() + qsizetype(at),
                out.begin() + qsizetype(at + kChannels));
    }
    QCOMPARE(sounding.size(), file.size());
    QVERIFY(sounding == file);
}

void TestPlaybackOutput::fileInAnotherFormatIsConverted()
{
    // Mono 22.05 kHz on the stereo 44.1 kHz device: twice the frames, the same on both
    // sides, and the play still ends with its notice at the length.
    const int frames = 2205;
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(writeSignal(QStringLiteral("mono.wav"), frames, 1, 22050));
    m_player->Open();
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Position(), 100);
    // Converted frames do not match the file's, so wait for silence after the sound.
    Frames out;
    QVERIFY(QTest::qWaitFor([&] {
        out = recorded();
        const qsizetype period = AudioOutput::instance().deviceFormat().samples;
        qsizetype silentTail = 0;
        for (qsizetype at = qsizetype(out.size()) - kChannels;
             at >= 0 && DeviceRecording::silentFrame(out, at / kChannels); at -= kChannels)
            ++silentTail;
        return silentTail >= period && silentTail * kChannels < qsizetype(out.size());
    }));
    qsizetype first = -1;
    qsizetype last = -1;
    for (std::size_t at = 0; at + kChannels <= out.size(); at += kChannels) {
        if (DeviceRecording::silentFrame(out, qsizetype(at) / kChannels))
            continue;
        QCOMPARE(out[at], out[at + 1]);
        if (first < 0)
            first = qsizetype(at / kChannels);
        last = qsizetype(at / kChannels);
    }
    QVERIFY(first >= 0);
    const qsizetype span = last - first + 1;
    QVERIFY2(qAbs(span - 2 * frames) <= 64, qPrintable(QString::number(span)));
}

QTEST_GUILESS_MAIN(TestPlaybackOutput)
#include "tst_playbackoutput.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform the percent bar draws: what each column holds, a file refused, a scan given
// up while its read hangs, and the bounded read of a file far larger than the budget.
#include "platform/audio/analysis/WaveformScan.h"

#include "support/LargeWav.h"
#include "support/OpenDescriptors.h"
#include "support/StallingMount.h"
#include "support/TestEnvironment.h"
#include "support/WavFixture.h"

#include <QTest>

#include <sndfile.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRate = 8000;

/// A file whose first @p loudFrames frames are loud and the rest silent. Mono alternates
/// +peak and -peak; stereo puts +high pulses on the left and -low pulses on the right, so
/// each extreme comes from one channel only.
std::vector<float> loudThenSilent(int channels, int frames, int loudFrames, float high, float low)
{
    std::vector<float> samples(std::size_t(frames) * std::size_t(channels), 0.0F);
    for (int frame = 0; frame < loudFrames; ++frame) {
        const bool even = frame % 2 == 0;
        if (channels == 1) {
            samples[std::size_t(frame)] = even ? high : low;
        } else {
            samples[std::size_t(frame) * 2] = even ? high : 0.0F;
            samples[std::size_t(frame) * 2 + 1] = even ? 0.0F : low;
        }
    }
    return samples;
}

/// Waits for @p scan to end; its snapshot then.
WaveformScan::Snapshot finishedSnapshot(const WaveformScan &scan)
{
    // A scan of a test's small file ends at once; the wait covers a loaded machine. The
    // caller checks Snapshot::finished.
    [[maybe_unused]] const bool ended = QTest::qWaitFor([&] { return scan.finished(); }, 30'000);
    return scan.snapshot();
}

} // namespace

class TestWaveformScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void columnsFollowTheSound_data();
    void columnsFollowTheSound();
    void fileShorterThanTheBarFillsEveryColumn();
    void refusedFileGivesNoWaveform_data();
    void refusedFileGivesNoWaveform();
    void cancelReturnsWhileTheReadHangs();
    void fileBeyondTheBudgetIsSampled_data();
    void fileBeyondTheBudgetIsSampled();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void TestWaveformScan::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestWaveformScan::cleanup()
{
    m_env.reset();
}

void TestWaveformScan::columnsFollowTheSound_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("loudFrames");
    QTest::addColumn<int>("columns");
    QTest::addColumn<float>("peak");
    QTest::addColumn<float>("expectedHigh");
    QTest::addColumn<float>("expectedLow");

    const int pcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int pcm24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    const int float32 = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // clang-format off
    QTest::newRow("mono, half loud, boundary between columns")    << pcm16   << 1 << 8000 << 4000 << 40 << 0.5F << 0.5F << -0.5F;
    QTest::newRow("stereo, each extreme from one channel")        << pcm24   << 2 << 8000 << 4000 << 40 << 0.5F << 0.5F << -0.25F;
    QTest::newRow("mono, boundary inside a column")               << pcm16   << 1 << 8000 << 4100 << 30 << 0.5F << 0.5F << -0.5F;
    QTest::newRow("stereo, three frames a column")               << pcm24   << 2 << 3000 << 1502 << 1000 << 0.5F << 0.5F << -0.25F;
    QTest::newRow("float past full scale, clamped")               << float32 << 1 << 8000 << 4000 << 40 << 1.5F << 1.0F << -1.0F;
    // clang-format on
}

void TestWaveformScan::columnsFollowTheSound()
{
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, frames);
    QFETCH(int, loudFrames);
    QFETCH(int, columns);
    QFETCH(float, peak);
    QFETCH(float, expectedHigh);
    QFETCH(float, expectedLow);

    const float low = channels == 1 ? -peak : -peak / 2;
    const QString path = m_env->path() + QStringLiteral("/sound.wav");
    QVERIFY(WavFixture::write(
        path, format, channels, kRate, loudThenSilent(channels, frames, loudFrames, peak, low)));

    const std::shared_ptr<WaveformScan> scan = WaveformScan::start(path, columns);
    const WaveformScan::Snapshot snapshot = finishedSnapshot(*scan);
    QVERIFY(snapshot.finished);
    QCOMPARE(int(snapshot.columns.size()), columns);

    bool sawBoundaryColumn = false;
    for (int c = 0; c < columns; ++c) {
        const qint64 begin = qint64(c) * frames / columns;
        const qint64 end = qint64(c + 1) * frames / columns;
        const WaveformColumn &column = snapshot.columns[std::size_t(c)];
        const QString where = QStringLiteral("column %1 of frames %2 to %3, low %4 high %5")
                                  .arg(c)
                                  .arg(begin)
                                  .arg(end)
                                  .arg(column.low)
                                  .arg(column.high);
        if (begin >= loudFrames) {
            QVERIFY2(column.low == 0.0F && column.high == 0.0F, qPrintable(where));
            continue;
        }
        // A column with loud frames in it shows their peaks, however few they are, as long
        // as both polarities fall in it.
        if (end > loudFrames)
            sawBoundaryColumn = loudFrames - begin >= 2;
        QVERIFY2(column.high == expectedHigh && column.low == expectedLow, qPrintable(where));
    }
    if (loudFrames * columns % frames != 0)
        QVERIFY(sawBoundaryColumn);
}

void TestWaveformScan::fileShorterThanTheBarFillsEveryColumn()
{
    // Ten frames for forty columns: each frame lends itself to four of them, and the bar
    // shows a waveform all the way across rather than a quarter of one.
    const QString path = m_env->path() + QStringLiteral("/short.wav");
    QVERIFY(WavFixture::write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate,
        { 0.5F, 0.5F, 0.5F, 0.5F, 0.5F, -0.5F, -0.5F, -0.5F, -0.5F, -0.5F }));
    const std::shared_ptr<WaveformScan> scan = WaveformScan::start(path, 40);
    const WaveformScan::Snapshot snapshot = finishedSnapshot(*scan);
    QCOMPARE(int(snapshot.columns.size()), 40);
    QCOMPARE(snapshot.columns.front(), (WaveformColumn { 0.5F, 0.5F }));
    QCOMPARE(snapshot.columns.back(), (WaveformColumn { -0.5F, -0.5F }));
}

void TestWaveformScan::refusedFileGivesNoWaveform_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray wav = WavFixture::pcm16Bytes(4000, 1);
    QVERIFY(wav.size() > 44);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text, not a WAV file") << QByteArray("not a sound at all\n");
    QTest::newRow("header cut short") << wav.left(20);
    QTest::newRow("nothing past the header") << wav.left(44);
}

void TestWaveformScan::refusedFileGivesNoWaveform()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_env->createFile(QStringLiteral("refused.wav"), bytes);
    const std::shared_ptr<WaveformScan> scan = WaveformScan::start(path, 40);
    const WaveformScan::Snapshot snapshot = finishedSnapshot(*scan);
    QVERIFY(snapshot.finished);
    QVERIFY(snapshot.columns.empty());
    QCOMPARE(scan->framesRead(), 0);
    QVERIFY(!OpenDescriptors::holds(path));
}

void TestWaveformScan::cancelReturnsWhileTheReadHangs()
{
    // A share that stops answering in the middle of the sound: the scan's read hangs, yet a
    // new click cancels it at once, and the file is let go of once the read comes back.
    constexpr qint64 kStallOffset = 64 * 1024;
    QTemporaryDir source;
    QVERIFY(source.isValid());
    QVERIFY(!WavFixture::writeSignal(source.filePath(QStringLiteral("long.wav")),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 48000)
                 .isEmpty());
    const QString mountPoint = m_env->createFolder(QStringLiteral("share"));
    StallingMount mount(source.path(), mountPoint, kStallOffset);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QString path = mount.path(QStringLiteral("long.wav"));

    const std::shared_ptr<WaveformScan> scan = WaveformScan::start(path, 100);
    QTRY_VERIFY_WITH_TIMEOUT(mount.readBlocked(), 30'000);
    const WaveformScan::Snapshot before = scan->snapshot();
    QVERIFY(!before.finished);
    QVERIFY(before.columns.size() < 100u);
    scan->cancel();
    // Still in the read: the cancel did not wait for it.
    QVERIFY(!scan->finished());
    QVERIFY(OpenDescriptors::holds(path));

    mount.release();
    QTRY_VERIFY_WITH_TIMEOUT(scan->finished(), 30'000);
    QVERIFY(!OpenDescriptors::holds(path));
    const WaveformScan::Snapshot after = scan->snapshot();
    // The block that hung may still count; nothing after it is read.
    QVERIFY(after.columns.size() < 100u);
    QVERIFY(after.generation > before.generation);
}

void TestWaveformScan::fileBeyondTheBudgetIsSampled_data()
{
    QTest::addColumn<int>("container");
    QTest::newRow("RF64") << int(LargeWav::Container::Rf64);
    QTest::newRow("Wave64") << int(LargeWav::Container::W64);
}

void TestWaveformScan::fileBeyondTheBudgetIsSampled()
{
    // Five gigabytes of silence but for one column of sound past the 4 GiB mark, which has
    // to show however the column is sampled: a bar that read the whole file would keep the
    // processor and the disk busy for minutes.
    QFETCH(int, container);
    constexpr int kColumns = 4000;
    constexpr int kChannels = 2;
    constexpr int kLoudColumn = 3600;
    const qint64 frames = LargeWav::framesBeyond(5'000'000'000, kChannels);
    const qint64 loudBegin = qint64(kLoudColumn) * frames / kColumns;
    const qint64 loudEnd = qint64(kLoudColumn + 1) * frames / kColumns;
    QVERIFY(loudBegin * kChannels * 2 > (qint64(1) << 32));
    LargeWav::Region loud { loudBegin,
        loudThenSilent(
            kChannels, int(loudEnd - loudBegin), int(loudEnd - loudBegin), 0.5F, -0.25F) };
    const QString path = m_env->path() + QStringLiteral("/large.wav");
    QVERIFY(LargeWav::write(
        path, LargeWav::Container(container), frames, kChannels, 48000, { std::move(loud) }));

    // A budget of its own, smaller than the program's, so that the sanitizer builds get
    // through it quickly too; the bound is the same.
    constexpr std::int64_t kBudget = std::int64_t(1) << 22;
    const std::shared_ptr<WaveformScan> scan = WaveformScan::start(path, kColumns, kBudget);
    const WaveformScan::Snapshot snapshot = finishedSnapshot(*scan);
    QVERIFY(snapshot.finished);
    QCOMPARE(int(snapshot.columns.size()), kColumns);
    for (int c = 0; c < kColumns; ++c) {
        const WaveformColumn expected
            = c == kLoudColumn ? WaveformColumn { -0.25F, 0.5F } : WaveformColumn {};
        QVERIFY2(snapshot.columns[std::size_t(c)] == expected,
            qPrintable(QStringLiteral("column %1").arg(c)));
    }
    QVERIFY(scan->framesRead() <= kBudget / kChannels);
}

QTEST_GUILESS_MAIN(TestWaveformScan)
#include "tst_waveformscan.moc"

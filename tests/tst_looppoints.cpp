// SPDX-License-Identifier: GPL-3.0-or-later
// A file's own loop and cue marks, as the device hears them (SDL's disk driver): a looping
// play of a file with a sampler's forward loop plays the head once, then the loop again
// and again, joined sample-exactly; a one-shot play plays the whole file; other loops
// loop the whole file. The cue marks come as the file gives them.
#include "platform/audio/player/MediaPlayer.h"
#include "support/DeviceRecording.h"
#include "support/PlayerRecordingFixture.h"
#include "support/WavChunkWriter.h"
#include "support/WavFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kChannels = DeviceRecording::kChannels;
constexpr int kRate = DeviceRecording::kRate;
constexpr int kNoticeTimeoutMs = 10000;
constexpr quint32 kForward = 0;
constexpr quint32 kAlternating = 1;
constexpr quint32 kBackward = 2;

/// A 16-bit WAV of @p frames frames of the test signal, with the loops and marks given,
/// put together byte by byte.
QByteArray wavWith(qint64 frames, const std::vector<WavChunkWriter::Loop> &loops,
    const std::vector<quint32> &cues = {})
{
    const QByteArray data = WavChunkWriter::pcm16Body(WavFixture::signal(frames, kChannels));
    WavChunkWriter writer;
    writer.chunk("fmt ", WavChunkWriter::fmtBody(1, kChannels, kRate, 16));
    if (!cues.empty())
        writer.chunk("cue ", WavChunkWriter::cueBody(cues));
    writer.chunk("data", data);
    if (!loops.empty())
        writer.chunk("smpl", WavChunkWriter::smplBody(loops));
    return writer.bytes();
}

} // namespace

class TestLoopPoints : public PlayerRecordingFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loopingPlaysTheHeadThenTheLoop_data();
    void loopingPlaysTheHeadThenTheLoop();
    void wholeFilePlays_data();
    void wholeFilePlays();
    void cueFramesAreTheFilesMarks_data();
    void cueFramesAreTheFilesMarks();

private:
    /// Plays @p path, looping or not, until @p passes passes have played; what the device
    /// recorded.
    DeviceRecording::Frames play(const QString &path, bool looping, quint32 passes);

    // Where each later pass stood when its PassEnded came, within the file.
    QList<qint64> m_positionsAtPassEnds;
};

void TestLoopPoints::initTestCase()
{
    QVERIFY(startRecording());
}

void TestLoopPoints::init()
{
    createPlayer();
    m_positionsAtPassEnds.clear();
}

void TestLoopPoints::cleanup()
{
    tearDownPlayer();
}

DeviceRecording::Frames TestLoopPoints::play(const QString &path, bool looping, quint32 passes)
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    QSignalSpy passEnds(m_player.get(), &TMediaPlayer::PassEnded);
    connect(m_player.get(), &TMediaPlayer::PassEnded, this, [this, passes] {
        m_positionsAtPassEnds.append(m_player->PositionFrame());
        // Looping off ends the play at the end of the pass under way.
        if (m_player->Passes() + 1 >= passes)
            m_player->setLooping(false);
    });
    m_player->setLooping(looping && passes > 1);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    if (!notices.wait(kNoticeTimeoutMs))
        return {};
    if (notices.count() != 1 || qsizetype(m_player->Passes()) != passEnds.count())
        return {};
    return m_recording->settled();
}

void TestLoopPoints::loopingPlaysTheHeadThenTheLoop_data()
{
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("end");
    QTest::addColumn<quint32>("passes");
    // clang-format off
    QTest::newRow("loop in the middle") << qint64(6000) << 2000u << 3999u << 6u;
    QTest::newRow("loop to the last frame") << qint64(6000) << 1000u << 5999u << 5u;
    QTest::newRow("loop from the first frame") << qint64(6000) << 0u << 2999u << 5u;
    QTest::newRow("loop of a few frames, many passes a period") << qint64(3000) << 700u << 703u << 600u;
    // clang-format on
}

void TestLoopPoints::loopingPlaysTheHeadThenTheLoop()
{
    QFETCH(qint64, frames);
    QFETCH(quint32, start);
    QFETCH(quint32, end);
    QFETCH(quint32, passes);
    // A backward loop first: only the forward one is played.
    const QString path = m_env->createFile(QStringLiteral("sampler.wav"),
        wavWith(frames, { { kBackward, 10, 20 }, { kForward, start, end } }));
    const DeviceRecording::Frames out = play(path, true, passes);
    QVERIFY(!out.empty());
    const quint32 played = m_player->Passes() + 1;
    QVERIFY(played >= passes);

    const DeviceRecording::Frames file = WavFixture::read(path);
    DeviceRecording::Frames expected = DeviceRecording::slice(file, 0, qsizetype(end) + 1);
    const DeviceRecording::Frames loop = DeviceRecording::slice(file, start, qsizetype(end) + 1);
    for (quint32 pass = 1; pass < played; ++pass)
        expected.insert(expected.end(), loop.begin(), loop.end());
    // The head once, the loop again and again, nothing added or missing at a seam, and
    // silence around it all.
    const qsizetype found = DeviceRecording::find(out, expected);
    QCOMPARE(found, DeviceRecording::firstSound(out));
    QCOMPARE(DeviceRecording::firstSound(out, found + qsizetype(expected.size()) / kChannels),
        qsizetype(-1));
    // The position runs within the loop once it has wrapped.
    for (const qint64 position : std::as_const(m_positionsAtPassEnds))
        QVERIFY2(position >= start && position <= end + 1, qPrintable(QString::number(position)));
}

void TestLoopPoints::wholeFilePlays_data()
{
    QTest::addColumn<quint32>("kind");
    QTest::addColumn<bool>("looping");
    QTest::newRow("forward loop, one-shot play: the whole file once") << kForward << false;
    QTest::newRow("backward loop only, looping: the whole file") << kBackward << true;
    QTest::newRow("alternating loop only, looping: the whole file") << kAlternating << true;
}

void TestLoopPoints::wholeFilePlays()
{
    QFETCH(quint32, kind);
    QFETCH(bool, looping);
    const qint64 frames = 5000;
    const QString path
        = m_env->createFile(QStringLiteral("whole.wav"), wavWith(frames, { { kind, 1000, 2999 } }));
    const quint32 passes = looping ? 3 : 1;
    const DeviceRecording::Frames out = play(path, looping, passes);
    QVERIFY(!out.empty());
    QCOMPARE(m_player->Passes() + 1, passes);
    const DeviceRecording::Frames file = WavFixture::read(path);
    DeviceRecording::Frames expected;
    for (quint32 pass = 0; pass < passes; ++pass)
        expected.insert(expected.end(), file.begin(), file.end());
    const qsizetype found = DeviceRecording::find(out, expected);
    QCOMPARE(found, DeviceRecording::firstSound(out));
    QCOMPARE(DeviceRecording::firstSound(out, found + qsizetype(expected.size()) / kChannels),
        qsizetype(-1));
}

void TestLoopPoints::cueFramesAreTheFilesMarks_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<std::vector<quint32>>("stored");
    QTest::addColumn<std::vector<qint64>>("marks");
    // clang-format off
    QTest::newRow("marks out of order, one past the end") << true << std::vector<quint32> { 4000, 100, 2500, 900000 } << std::vector<qint64> { 100, 2500, 4000 };
    QTest::newRow("a mark on the first frame") << true << std::vector<quint32> { 0 } << std::vector<qint64> { 0 };
    QTest::newRow("no marks") << true << std::vector<quint32> {} << std::vector<qint64> {};
    QTest::newRow("nothing open") << false << std::vector<quint32> { 100 } << std::vector<qint64> {};
    // clang-format on
}

void TestLoopPoints::cueFramesAreTheFilesMarks()
{
    QFETCH(bool, open);
    QFETCH(std::vector<quint32>, stored);
    QFETCH(std::vector<qint64>, marks);
    const QString path = m_env->createFile(QStringLiteral("marks.wav"), wavWith(5000, {}, stored));
    if (open) {
        m_player->setFileName(path);
        m_player->Open();
        QCOMPARE(m_player->Frames(), qint64(5000));
    }
    QCOMPARE(m_player->CueFrames(), marks);
}

QTEST_GUILESS_MAIN(TestLoopPoints)
#include "tst_looppoints.moc"

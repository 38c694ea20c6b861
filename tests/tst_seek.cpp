// SPDX-License-Identifier: GPL-3.0-or-later
// Seeking as the device hears it, recorded with SDL's disk driver: after a short fade the
// recording goes on from exactly the frame sought, in every container that plays, files
// past 4 GiB included; a seek while nothing plays changes nothing.
#include "platform/audio/player/AudioSource.h"
#include "platform/audio/player/MediaPlayer.h"
#include "support/DeviceRecording.h"
#include "support/LargeWav.h"
#include "support/PlayerRecordingFixture.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <sndfile.h>

#include <cmath>

namespace {

constexpr int kChannels = DeviceRecording::kChannels;
constexpr int kRate = DeviceRecording::kRate;
constexpr int kNoticeTimeoutMs = 5000;

enum class Kind { Pcm16Wav, FloatW64, Rf64PastFourGiB, W64PastFourGiB };

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestSeek : public PlayerRecordingFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void goesOnFromTheFrameSought_data();
    void goesOnFromTheFrameSought();
    void nothingPlayingNothingMoves_data();
    void nothingPlayingNothingMoves();

private:
    /// Writes a file of @p kind; @p sought and @p after are set to the frame a seek goes to
    /// and the file's samples from there to its end.
    QString makeFile(Kind kind, qint64 *sought, DeviceRecording::Frames *after);
};

void TestSeek::initTestCase()
{
    QVERIFY(startRecording());
}

void TestSeek::init()
{
    createPlayer();
}

void TestSeek::cleanup()
{
    tearDownPlayer();
}

QString TestSeek::makeFile(Kind kind, qint64 *sought, DeviceRecording::Frames *after)
{
    const QDir folder(m_env->path());
    // Shorter than the signal's period (16383 frames), so the sound after the seek is
    // found in one place only.
    constexpr qint64 kSmallFrames = 15000;
    switch (kind) {
    case Kind::Pcm16Wav:
    case Kind::FloatW64: {
        const bool wav = kind == Kind::Pcm16Wav;
        const QString path = WavFixture::writeSignal(
            folder.filePath(wav ? QStringLiteral("seek.wav") : QStringLiteral("seek.w64")),
            wav ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_W64 | SF_FORMAT_FLOAT, kChannels,
            kRate, kSmallFrames);
        *sought = 9000;
        *after = DeviceRecording::slice(WavFixture::read(path), *sought, kSmallFrames);
        return path;
    }
    case Kind::Rf64PastFourGiB:
    case Kind::W64PastFourGiB: {
        // The sound is a hole (silence) but for the end, where the seek goes.
        const qint64 frames = LargeWav::framesBeyond(qint64(4) << 30, kChannels);
        constexpr qint64 kTail = 6000;
        *sought = frames - kTail;
        *after = WavFixture::signal(kTail, kChannels);
        const bool rf64 = kind == Kind::Rf64PastFourGiB;
        const QString path
            = folder.filePath(rf64 ? QStringLiteral("big.rf64.wav") : QStringLiteral("big.w64"));
        if (!LargeWav::write(path, rf64 ? LargeWav::Container::Rf64 : LargeWav::Container::W64,
                frames, kChannels, kRate, { { *sought, *after } }))
            return QString();
        return path;
    }
    }
    return QString();
}

void TestSeek::goesOnFromTheFrameSought_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("looping");
    QTest::newRow("16-bit WAV") << Kind::Pcm16Wav << false;
    QTest::newRow("float Wave64") << Kind::FloatW64 << false;
    QTest::newRow("16-bit WAV, looping: it keeps looping") << Kind::Pcm16Wav << true;
    QTest::newRow("RF64 past 4 GiB") << Kind::Rf64PastFourGiB << false;
    QTest::newRow("Wave64 past 4 GiB") << Kind::W64PastFourGiB << false;
}

void TestSeek::goesOnFromTheFrameSought()
{
    QFETCH(Kind, kind);
    QFETCH(bool, looping);
    qint64 sought = 0;
    DeviceRecording::Frames after;
    const QString path = makeFile(kind, &sought, &after);
    QVERIFY(!path.isEmpty());
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    QSignalSpy passEnds(m_player.get(), &TMediaPlayer::PassEnded);
    m_player->setLooping(looping);
    m_player->setFileName(path);
    m_player->Open();
    const qint64 frames = m_player->Frames();
    QCOMPARE(frames, sought + qint64(after.size()) / kChannels);
    m_player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->PositionFrame() >= 2000, kNoticeTimeoutMs);
    m_player->SeekToFrame(sought);
    // The position follows at once.
    const qint64 position = m_player->PositionFrame();
    QVERIFY2(position >= sought && position < sought + 2 * m_recording->period(),
        qPrintable(QString::number(position)));
    QCOMPARE(m_player->Mode(), int(mpPlaying));
    QCOMPARE(passEnds.count(), 0);
    if (looping) {
        // On past the file's end, from its start again; then the play is let end.
        QVERIFY(passEnds.wait(kNoticeTimeoutMs));
        QCOMPARE(m_player->Mode(), int(mpPlaying));
        m_player->setLooping(false);
    }
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(notices.count(), 1);
    QCOMPARE(m_player->Mode(), int(mpStopped));

    DeviceRecording::Frames expected = after;
    if (looping) {
        const DeviceRecording::Frames whole = WavFixture::read(path);
        expected.insert(expected.end(), whole.begin(), whole.end());
    }
    const DeviceRecording::Frames out = m_recording->settled();
    // Past the fade-in, the file's own samples from the frame sought to the end, bit for
    // bit, and then silence.
    const auto fade
        = qsizetype(kRate * std::chrono::milliseconds(AudioSource::kSeekFade).count() / 1000);
    const DeviceRecording::Frames exact
        = DeviceRecording::slice(expected, fade, qsizetype(expected.size()) / kChannels);
    const qsizetype found = DeviceRecording::find(out, exact);
    QVERIFY2(found >= fade, qPrintable(QString::number(found)));
    // The fade-in: the same frames, rising from nothing.
    const qsizetype fadeStart = found - fade;
    for (qsizetype k = 0; k < fade; ++k) {
        for (int c = 0; c < kChannels; ++c) {
            const float sample = out[std::size_t((fadeStart + k) * kChannels + c)];
            const double wanted
                = double(expected[std::size_t(k * kChannels + c)]) * double(k) / double(fade);
            QVERIFY2(std::abs(sample - wanted) <= 1e-6,
                qPrintable(
                    QStringLiteral("fade-in frame %1: %2, not %3").arg(k).arg(sample).arg(wanted)));
        }
    }
    const qsizetype end = found + qsizetype(exact.size()) / kChannels;
    QCOMPARE(DeviceRecording::firstSound(out, end), qsizetype(-1));
}

void TestSeek::nothingPlayingNothingMoves_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("nothing open") << QStringLiteral("closed");
    QTest::newRow("stopped") << QStringLiteral("stopped");
    QTest::newRow("played to its end") << QStringLiteral("ended");
}

void TestSeek::nothingPlayingNothingMoves()
{
    QFETCH(QString, state);
    const QString path = writeSignal(QStringLiteral("still.wav"), 4410);
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    if (state != QLatin1String("closed")) {
        m_player->setFileName(path);
        m_player->Open();
        m_player->Play();
        if (state == QLatin1String("stopped")) {
            QTRY_VERIFY_WITH_TIMEOUT(m_player->PositionFrame() >= 100, kNoticeTimeoutMs);
            m_player->Stop();
        }
        QVERIFY(notices.wait(kNoticeTimeoutMs));
        // The driver writes behind the callback: what was played is let reach the file.
        (void)m_recording->settled();
    }
    const int mode = m_player->Mode();
    const qint64 position = m_player->PositionFrame();
    m_recording->mark();
    m_player->SeekToFrame(1000);
    QCOMPARE(m_player->Mode(), mode);
    QCOMPARE(m_player->PositionFrame(), position);
    QVERIFY(!notices.wait(200));
    QCOMPARE(notices.count(), state == QLatin1String("closed") ? 0 : 1);
    // And the device stays silent.
    QTRY_VERIFY(
        m_recording->recorded().size() >= std::size_t(4 * m_recording->period() * kChannels));
    QCOMPARE(DeviceRecording::firstSound(m_recording->recorded()), qsizetype(-1));
}

QTEST_GUILESS_MAIN(TestSeek)
#include "tst_seek.moc"

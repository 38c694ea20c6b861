// SPDX-License-Identifier: GPL-3.0-or-later
// The preview level as the device hears it, recorded with SDL's disk driver: the file's
// samples times the level's gain, never louder than the file, and a change during a play
// reaching the device at once through a ramp with no click.
#include "platform/audio/player/AudioOutput.h"
#include "platform/audio/player/MediaPlayer.h"
#include "support/DeviceRecording.h"
#include "support/PlayerRecordingFixture.h"
#include "support/WavFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

constexpr int kChannels = DeviceRecording::kChannels;
constexpr int kNoticeTimeoutMs = 5000;

double gainOf(int decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

/// Whether @p out is @p in times @p gain, to a float's precision.
bool scaled(float out, float in, double gain)
{
    return std::abs(double(out) - double(in) * gain) <= 1e-6 * std::abs(double(in)) + 1e-9;
}

} // namespace

class TestPlaybackLevel : public PlayerRecordingFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void levelScalesEverySample_data();
    void levelScalesEverySample();
    void changeDuringAPlayIsRampedAtOnce_data();
    void changeDuringAPlayIsRampedAtOnce();
};

void TestPlaybackLevel::initTestCase()
{
    QVERIFY(startRecording());
}

void TestPlaybackLevel::init()
{
    createPlayer();
}

void TestPlaybackLevel::cleanup()
{
    tearDownPlayer();
    // Process-wide, as the device is.
    TMediaPlayer::setLevel(0);
}

void TestPlaybackLevel::levelScalesEverySample_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("level");
    QTest::newRow("0 dB: the file as it is") << 0 << 0;
    QTest::newRow("-3 dB") << -3 << -3;
    QTest::newRow("-45 dB, the lowest") << -45 << -45;
    QTest::newRow("below the lowest is the lowest") << -70 << TMediaPlayer::kLowestLevel;
    QTest::newRow("above 0 dB is 0 dB") << 6 << 0;
}

void TestPlaybackLevel::levelScalesEverySample()
{
    // Set before the play: its very first sample is at the level, with no ramp from the
    // one before.
    QFETCH(int, asked);
    QFETCH(int, level);
    TMediaPlayer::setLevel(-20);
    TMediaPlayer::setLevel(asked);
    QCOMPARE(TMediaPlayer::Level(), level);
    const QString path = writeSignal(QStringLiteral("level.wav"), 4410);
    const DeviceRecording::Frames file = WavFixture::read(path);
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));

    const DeviceRecording::Frames out = m_recording->settled();
    const qsizetype start = DeviceRecording::firstSound(out);
    QVERIFY(start >= 0);
    QVERIFY(out.size() >= std::size_t(start * kChannels) + file.size());
    const double gain = gainOf(level);
    for (std::size_t i = 0; i < file.size(); ++i) {
        const float sample = out[std::size_t(start * kChannels) + i];
        QVERIFY2(scaled(sample, file[i], gain),
            qPrintable(
                QStringLiteral("sample %1: %2, the file's %3").arg(i).arg(sample).arg(file[i])));
        QVERIFY(std::abs(sample) <= std::abs(file[i]));
    }
    if (level == 0) // untouched, bit for bit
        QCOMPARE(DeviceRecording::find(out, file), start);
    // And nothing after the file's last frame.
    QCOMPARE(DeviceRecording::firstSound(out, start + qsizetype(file.size()) / kChannels),
        qsizetype(-1));
}

void TestPlaybackLevel::changeDuringAPlayIsRampedAtOnce_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("down from 0 dB to -12 dB") << 0 << -12;
    QTest::newRow("up from -20 dB to 0 dB") << -20 << 0;
    QTest::newRow("down by a step, -3 dB to -6 dB") << -3 << -6;
    QTest::newRow("the whole range, -45 dB to 0 dB") << -45 << 0;
}

void TestPlaybackLevel::changeDuringAPlayIsRampedAtOnce()
{
    QFETCH(int, from);
    QFETCH(int, to);
    const int frames = DeviceRecording::kRate; // a second
    const QString path = writeSignal(QStringLiteral("change.wav"), frames);
    const DeviceRecording::Frames file = WavFixture::read(path);
    TMediaPlayer::setLevel(from);
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->PositionFrame() >= frames / 4, kNoticeTimeoutMs);
    // Every frame the device has taken before the change is at the old level; the next
    // period takes the new one.
    const qint64 before = m_player->PositionFrame();
    TMediaPlayer::setLevel(to);
    const qint64 after = m_player->PositionFrame();
    QVERIFY2(after < frames / 2, "the machine was too slow to change the level mid-play");
    QVERIFY(notices.wait(kNoticeTimeoutMs));

    const DeviceRecording::Frames out = m_recording->settled();
    const qsizetype start = DeviceRecording::firstSound(out);
    QVERIFY(start >= 0);
    QVERIFY(out.size() >= std::size_t(start * kChannels) + file.size());
    const double oldGain = gainOf(from);
    const double newGain = gainOf(to);
    const auto rampFrames = qint64(DeviceRecording::kRate * AudioOutput::kLevelRamp.count() / 1000);
    const qint64 settledBy = after + m_recording->period() + rampFrames;
    // The largest step the ramp makes between two frames, with room for rounding.
    const double largestStep = std::abs(newGain - oldGain) / double(rampFrames) * 1.01 + 1e-6;
    double lastGain = oldGain;
    for (qint64 frame = 0; frame < frames; ++frame) {
        const std::size_t at = std::size_t((start + frame) * kChannels);
        const std::size_t in = std::size_t(frame * kChannels);
        const double gain = double(out[at]) / double(file[in]);
        const QString where = QStringLiteral("frame %1 (change between %2 and %3): gain %4")
                                  .arg(frame)
                                  .arg(before)
                                  .arg(after)
                                  .arg(gain);
        for (int c = 0; c < kChannels; ++c) {
            QVERIFY2(scaled(out[at + std::size_t(c)], file[in + std::size_t(c)], gain),
                qPrintable(where));
            QVERIFY2(std::abs(out[at + std::size_t(c)]) <= std::abs(file[in + std::size_t(c)]),
                qPrintable(where));
        }
        if (frame < before)
            QVERIFY2(std::abs(gain - oldGain) <= 1e-5 * oldGain, qPrintable(where));
        if (frame >= settledBy)
            QVERIFY2(std::abs(gain - newGain) <= 1e-5 * newGain, qPrintable(where));
        QVERIFY2(std::abs(gain - lastGain) <= largestStep, qPrintable(where));
        lastGain = gain;
    }
}

QTEST_GUILESS_MAIN(TestPlaybackLevel)
#include "tst_playbacklevel.moc"

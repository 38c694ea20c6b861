// SPDX-License-Identifier: GPL-3.0-or-later
// The audio player on SDL's dummy driver: its states, its notices, its errors and the
// WAV variants it opens. What reaches the device, sample by sample, is checked in
// tst_playbackoutput with the disk driver (the device is process-wide, so one driver
// per test executable).
#include "platform/audio/player/AudioOutput.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/errors/Exception.h"
#include "support/OpenDescriptors.h"
#include "support/TestEnvironment.h"
#include "support/ThrownMessage.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <sndfile.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Long enough for a stop in the middle, short enough to keep the test fast.
constexpr int kRate = 44100;
constexpr int kFrames = 8820; // 200 ms
constexpr int kNoticeTimeoutMs = 3000;

} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void nothingOpen();
    void openEmptyNameOpensTheDeviceAlone();
    void playEndsWithOneNoticeAtTheEnd();
    void playAtTheEndRewindsFirst();
    void stopKeepsThePositionAndNotifies();
    void rewindGoesToTheStart();
    void closeWhilePlayingNotifies();
    void closeAfterTheEndSendsNoFurtherNotice();
    void endedPlayLetsGoOfItsFile_data();
    void endedPlayLetsGoOfItsFile();
    void openWhilePlayingNotifiesTheCutPlay();
    void playWhilePlayingNotifiesTheReplacedPlay();
    void noticeIsPostedNotEmitted();
    void lateNoticeFindsTheNewFilePlaying();
    void loopRestartsOnEachNotice();
    void destroyedWithNoticePending();
    void twoPlayersAtOnce();
    void fileWithoutFramesPlaysNothing();
    void headerLyingAboutItsSizePlaysWhatThereIs();
    void fileRemovedWhilePlaying();
    void badFiles_data();
    void badFiles();
    void headerFaultsInUserWords_data();
    void headerFaultsInUserWords();
    void unreadableFile();
    void variants_data();
    void variants();
    void deviceReleasedWhenIdle();
    void deviceOpenedInBackground();
    void noSoundDevice();
    void noSoundDeviceProbe();

private:
    QString makeWav(const QString &name, int frames = kFrames, int channels = 2, int rate = kRate);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TMediaPlayer> m_player;
};

void TestMediaPlayer::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_player = std::make_unique<TMediaPlayer>();
    m_player->setDeviceType(dtWaveAudio);
}

void TestMediaPlayer::cleanup()
{
    m_player.reset();
    m_env.reset();
}

QString TestMediaPlayer::makeWav(const QString &name, int frames, int channels, int rate)
{
    return WavFixture::writeSignal(QDir(m_env->path()).filePath(name),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, frames);
}

void TestMediaPlayer::nothingOpen()
{
    // Only the completion handler meets a player without a device, and it asks the mode
    // first: that query, and the tick's position, must not raise.
    QCOMPARE(m_player->isOpen(), false);
    QCOMPARE(m_player->Mode(), int(mpNotReady));
    QCOMPARE(m_player->Position(), 0);
    m_player->Close();
    const QString expected = QStringLiteral("No MCI device open");
    QCOMPARE(thrownMessage<EMCIDeviceError>([&] { m_player->Play(); }), expected);
    QCOMPARE(thrownMessage<EMCIDeviceError>([&] { m_player->Stop(); }), expected);
    QCOMPARE(thrownMessage<EMCIDeviceError>([&] { m_player->Rewind(); }), expected);
    QCOMPARE(thrownMessage<EMCIDeviceError>([&] { m_player->Length(); }), expected);
}

void TestMediaPlayer::openEmptyNameOpensTheDeviceAlone()
{
    // A right click below the last item opens the player with no file; were its play to
    // send a notice, loop mode would restart it for ever.
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(QString());
    m_player->Open();
    QVERIFY(m_player->isOpen());
    QCOMPARE(m_player->Mode(), int(mpStopped));
    QCOMPARE(m_player->Length(), 0);
    QCOMPARE(m_player->Position(), 0);
    m_player->Play();
    m_player->Rewind();
    m_player->Stop();
    QVERIFY(!notices.wait(150));
    QCOMPARE(m_player->Mode(), int(mpStopped));
    m_player->Close();
    QCOMPARE(m_player->Mode(), int(mpNotReady));
    QVERIFY(!notices.wait(50));
}

void TestMediaPlayer::playEndsWithOneNoticeAtTheEnd()
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("one.wav")));
    m_player->Open();
    QCOMPARE(m_player->Mode(), int(mpStopped));
    QCOMPARE(m_player->Length(), 200);
    QCOMPARE(m_player->Position(), 0);

    m_player->Play();
    QCOMPARE(m_player->Mode(), int(mpPlaying));
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(notices.count(), 1);
    // The end reads exactly the length, so that the progress bar shows 100.
    QCOMPARE(m_player->Mode(), int(mpStopped));
    QCOMPARE(m_player->Position(), m_player->Length());
    QVERIFY(!notices.wait(100));
    QCOMPARE(m_player->Position(), 200);
}

void TestMediaPlayer::playAtTheEndRewindsFirst()
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("again.wav"), 2205));
    m_player->Open();
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Position(), 50);
    m_player->Play();
    QCOMPARE(m_player->Mode(), int(mpPlaying));
    QVERIFY(m_player->Position() < 50);
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(notices.count(), 2);
    QCOMPARE(m_player->Position(), 50);
}

void TestMediaPlayer::stopKeepsThePositionAndNotifies()
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("stop.wav")));
    m_player->Open();
    m_player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->Position() >= 40, 2000);
    m_player->Stop();
    QCOMPARE(m_player->Mode(), int(mpStopped));
    const qint32 stoppedAt = m_player->Position();
    QVERIFY(stoppedAt >= 40 && stoppedAt < 200);
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(notices.count(), 1);
    QVERIFY(!notices.wait(50));
    QCOMPARE(m_player->Position(), stoppedAt);

    // Play goes on from there, not from the start.
    m_player->Play();
    QVERIFY(m_player->Position() >= stoppedAt);
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(notices.count(), 2);
    QCOMPARE(m_player->Position(), 200);
    m_player->Stop(); // nothing playing: no notice
    QVERIFY(!notices.wait(50));
}

void TestMediaPlayer::rewindGoesToTheStart()
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("rewind.wav"), 2205));
    m_player->Open();
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Position(), 50);
    m_player->Rewind();
    QCOMPARE(m_player->Position(), 0);
    QCOMPARE(m_player->Mode(), int(mpStopped));
    QVERIFY(!notices.wait(50));
}

void TestMediaPlayer::closeWhilePlayingNotifies()
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("close.wav")));
    m_player->Open();
    m_player->Play();
    m_player->Close();
    QCOMPARE(m_player->isOpen(), false);
    QCOMPARE(m_player->Mode(), int(mpNotReady));
    QCOMPARE(m_player->Position(), 0);
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QVERIFY(!notices.wait(300)); // and no second one when the sound would have ended
    QCOMPARE(notices.count(), 1);
}

void TestMediaPlayer::closeAfterTheEndSendsNoFurtherNotice()
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("ended.wav"), 2205));
    m_player->Open();
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    m_player->Close();
    QVERIFY(!notices.wait(100));
    QCOMPARE(notices.count(), 1);
}

void TestMediaPlayer::endedPlayLetsGoOfItsFile_data()
{
    QTest::addColumn<bool>("looping");
    QTest::newRow("one-shot play, ended") << false;
    QTest::newRow("looping play, between passes") << true;
}

void TestMediaPlayer::endedPlayLetsGoOfItsFile()
{
    // An open file keeps the card or stick it is on from being unmounted.
    QFETCH(bool, looping);
    const QString path = makeWav(QStringLiteral("held.wav"));
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    QSignalSpy passes(m_player.get(), &TMediaPlayer::PassEnded);
    m_player->setLooping(looping);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QVERIFY(OpenDescriptors::holds(path));
    if (looping) {
        QTRY_VERIFY_WITH_TIMEOUT(passes.size() >= 2, kNoticeTimeoutMs);
        QVERIFY(OpenDescriptors::holds(path));
        QCOMPARE(m_player->Mode(), int(mpPlaying));
        return;
    }
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QTRY_VERIFY(!OpenDescriptors::holds(path));
    // The ended play still reads as played to its end, and plays again from the start.
    QCOMPARE(m_player->Position(), m_player->Length());
    QCOMPARE(m_player->Mode(), int(mpStopped));
    m_player->Play();
    QCOMPARE(m_player->Mode(), int(mpPlaying));
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(notices.size(), 2);
}

void TestMediaPlayer::openWhilePlayingNotifiesTheCutPlay()
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("first.wav")));
    m_player->Open();
    m_player->Play();
    m_player->setFileName(makeWav(QStringLiteral("second.wav")));
    m_player->Open();
    QCOMPARE(m_player->Mode(), int(mpStopped));
    QCOMPARE(m_player->Position(), 0);
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QVERIFY(!notices.wait(300));
    QCOMPARE(notices.count(), 1);
}

void TestMediaPlayer::playWhilePlayingNotifiesTheReplacedPlay()
{
    // MCI supersedes a play by the next: one notice for each.
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("twice.wav"), 4410));
    m_player->Open();
    m_player->Play();
    m_player->Play();
    QCOMPARE(m_player->Mode(), int(mpPlaying));
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Mode(), int(mpPlaying));
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 2, kNoticeTimeoutMs);
    QCOMPARE(m_player->Mode(), int(mpStopped));
}

void TestMediaPlayer::noticeIsPostedNotEmitted()
{
    // The handler runs as an event of its own, never inside the call that cut the play
    // short: DoPlayWav closes the player in its first step.
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("posted.wav")));
    m_player->Open();
    m_player->Play();
    m_player->Stop();
    QCOMPARE(notices.count(), 0);
    m_player->Play();
    m_player->Close();
    QCOMPARE(notices.count(), 0);
    QTRY_COMPARE(notices.count(), 2);
}

void TestMediaPlayer::lateNoticeFindsTheNewFilePlaying()
{
    // A click on a file while another plays: the cut play's notice arrives while the
    // second file plays, so the handler sees mode 2 and does nothing.
    QList<int> modes;
    connect(m_player.get(), &TMediaPlayer::Notify, this, [&] { modes.append(m_player->Mode()); });
    m_player->setFileName(makeWav(QStringLiteral("a.wav")));
    m_player->Open();
    m_player->Play();
    m_player->setFileName(makeWav(QStringLiteral("b.wav")));
    m_player->Open();
    m_player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(modes.size(), 2, kNoticeTimeoutMs);
    QCOMPARE(modes, (QList<int> { mpPlaying, mpStopped }));
}

void TestMediaPlayer::loopRestartsOnEachNotice()
{
    // What MediaPlayer1Notify does in loop mode.
    int passes = 0;
    connect(m_player.get(), &TMediaPlayer::Notify, this, [&] {
        if (m_player->Mode() != mpStopped)
            return;
        ++passes;
        if (passes == 3) {
            m_player->Close();
            return;
        }
        m_player->Rewind();
        m_player->Play();
    });
    m_player->setFileName(makeWav(QStringLiteral("loop.wav"), 2205));
    m_player->Open();
    m_player->Play();
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    QTRY_COMPARE_WITH_TIMEOUT(passes, 3, kNoticeTimeoutMs);
    QCOMPARE(m_player->isOpen(), false);
    QVERIFY(!notices.wait(100));
    QCOMPARE(passes, 3);
}

void TestMediaPlayer::destroyedWithNoticePending()
{
    // The next player is made in the very storage of the destroyed one, so that a notice
    // still addressed to the first reaches the second (rather than freed memory, where it
    // might go unseen).
    alignas(TMediaPlayer) std::byte storage[sizeof(TMediaPlayer)];
    auto *gone = new (storage) TMediaPlayer;
    gone->setFileName(makeWav(QStringLiteral("gone.wav")));
    gone->Open();
    gone->Play();
    gone->~TMediaPlayer(); // closes, posting a notice to an object about to go
    auto *next = new (storage) TMediaPlayer;
    const auto destroyNext = qScopeGuard([next] { next->~TMediaPlayer(); });
    QSignalSpy notices(next, &TMediaPlayer::Notify);

    // The new player's own play outlasts the gone one's file, and the stale notice was
    // queued before anything of its own: its own end is the first notice it may see.
    next->setFileName(makeWav(QStringLiteral("next.wav"), kFrames * 2));
    next->Open();
    next->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(next->Mode(), int(mpStopped));
    QCOMPARE(next->Position(), next->Length());
    QCOMPARE(notices.count(), 1);
}

void TestMediaPlayer::twoPlayersAtOnce()
{
    TMediaPlayer other;
    QSignalSpy noticesA(m_player.get(), &TMediaPlayer::Notify);
    QSignalSpy noticesB(&other, &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("a.wav"), 2205));
    other.setFileName(makeWav(QStringLiteral("b.wav"), 4410));
    m_player->Open();
    other.Open();
    m_player->Play();
    other.Play();
    QVERIFY(noticesA.wait(kNoticeTimeoutMs));
    QCOMPARE(other.Mode(), int(mpPlaying));
    QVERIFY(noticesB.wait(kNoticeTimeoutMs));
    QCOMPARE(noticesA.count(), 1);
    QCOMPARE(noticesB.count(), 1);
}

void TestMediaPlayer::fileWithoutFramesPlaysNothing()
{
    // A play of nothing is refused, like the device alone: no notice, or loop mode spins.
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("empty.wav"), 0));
    m_player->Open();
    QCOMPARE(m_player->Length(), 0);
    m_player->Play();
    QCOMPARE(m_player->Mode(), int(mpStopped));
    QCOMPARE(m_player->Position(), 0);
    QVERIFY(!notices.wait(150));
}

void TestMediaPlayer::headerLyingAboutItsSizePlaysWhatThereIs()
{
    // The data chunk claims a gigabyte, and the file is cut in the middle of a frame.
    QByteArray bytes = WavFixture::pcm16Bytes(4410);
    WavFixture::patch32(bytes, 40, 1000000000u);
    bytes.truncate(44 + 4 * 1000 + 3);
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(m_env->createFile(QStringLiteral("liar.wav"), bytes));
    m_player->Open();
    QVERIFY(m_player->Length() <= 100);
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Mode(), int(mpStopped));
    QCOMPARE(m_player->Position(), m_player->Length());
}

void TestMediaPlayer::fileRemovedWhilePlaying()
{
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    const QString path = makeWav(QStringLiteral("removed.wav"), 2205);
    m_player->setFileName(path);
    m_player->Open();
    m_player->Play();
    QVERIFY(QFile::remove(path));
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Position(), 50);
    // And the next click on it gets a clean error.
    const auto error = thrownMessage<EMCIDeviceError>([&] { m_player->Open(); });
    QVERIFY(error);
    QVERIFY2(error->contains(QLatin1String("does not exist")), qPrintable(*error));
}

void TestMediaPlayer::badFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray wav = WavFixture::pcm16Bytes(441);
    auto patched16 = [&](int offset, quint16 value) {
        QByteArray bytes = wav;
        WavFixture::patch16(bytes, offset, value);
        return bytes;
    };
    auto patched32 = [&](int offset, quint32 value) {
        QByteArray bytes = wav;
        WavFixture::patch32(bytes, offset, value);
        return bytes;
    };
    const QByteArray text = QByteArray("This is a text file with a .wav name.\n").repeated(20);

    // clang-format off
    QTest::newRow("not a WAV file") << "file" << text << "not a WAV file";
    QTest::newRow("zero bytes") << "file" << QByteArray() << "empty";
    QTest::newRow("header cut short") << "file" << wav.left(30) << "damaged";
    QTest::newRow("header with no channels") << "file" << patched16(22, 0) << "damaged";
    QTest::newRow("header with sample rate 0") << "file" << patched32(24, 0) << "sample rate of 0";
    QTest::newRow("header with unknown encoding") << "file" << patched16(20, 0x1234) << "damaged";
    QTest::newRow("AIFF file") << "aiff" << QByteArray() << "not a WAV file";
    QTest::newRow("missing file") << "missing" << QByteArray() << "does not exist";
    QTest::newRow("missing folder on the way") << "missing folder" << QByteArray() << "does not exist";
    QTest::newRow("folder") << "folder" << QByteArray() << "folder";
    QTest::newRow("named pipe") << "fifo" << QByteArray() << "not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << QByteArray() << "not a regular file";
    // clang-format on
}

void TestMediaPlayer::badFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QString path = QDir(m_env->path()).filePath(QStringLiteral("bad.wav"));
    if (kind == QLatin1String("file")) {
        m_env->createFile(QStringLiteral("bad.wav"), bytes);
    } else if (kind == QLatin1String("aiff")) {
        WavFixture::writeSignal(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, kRate, 441);
    } else if (kind == QLatin1String("missing folder")) {
        path = QDir(m_env->path()).filePath(QStringLiteral("gone/bad.wav"));
    } else if (kind == QLatin1String("folder")) {
        m_env->createFolder(QStringLiteral("bad.wav"));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(::symlink("/dev/zero", QFile::encodeName(path).constData()) == 0);
    }

    // A file that was open before is closed by the failed open, with its notice.
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("good.wav")));
    m_player->Open();
    m_player->Play();
    m_player->setFileName(path);
    const auto error = thrownMessage<EMCIDeviceError>([&] { m_player->Open(); });
    QVERIFY(error);
    QVERIFY2(error->contains(reason), qPrintable(*error));
    QVERIFY2(error->contains(QLatin1String("bad.wav")), qPrintable(*error));
    // The error box adds the full stop itself.
    QVERIFY2(!error->endsWith(QLatin1Char('.')), qPrintable(*error));
    QCOMPARE(m_player->isOpen(), false);
    QCOMPARE(m_player->Mode(), int(mpNotReady));
    QVERIFY(notices.wait(kNoticeTimeoutMs));
}

void TestMediaPlayer::headerFaultsInUserWords_data()
{
    // Headers the decoding library refuses in words about its own insides ("Internal
    // error : SF_INFO struct incomplete", "Unspecified internal error").
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("words");

    const QByteArray wav = WavFixture::pcm16Bytes(441);
    struct Patch {
        int offset;
        int size;
        quint32 value;
    };
    auto patched = [](QByteArray bytes, std::initializer_list<Patch> patches) {
        for (const Patch &patch : patches) {
            if (patch.size == 2)
                WavFixture::patch16(bytes, patch.offset, quint16(patch.value));
            else
                WavFixture::patch32(bytes, patch.offset, patch.value);
        }
        return bytes;
    };
    const QString rate0 = QStringLiteral("the header gives a sample rate of 0");
    // clang-format off
    QTest::newRow("sample rate 0") << patched(wav, { { 24, 4, 0 } }) << rate0;
    QTest::newRow("floating point of 16 bits") << patched(wav, { { 20, 2, 3 } }) << "the header gives floating-point samples of 16 bits, where only 32 or 64 exist";
    QTest::newRow("floating point of 8 bits") << patched(wav, { { 20, 2, 3 }, { 34, 2, 8 }, { 32, 2, 2 } }) << "the header gives floating-point samples of 8 bits, where only 32 or 64 exist";
    QTest::newRow("floating point with sample rate 0") << patched(wav, { { 20, 2, 3 }, { 24, 4, 0 } }) << rate0;
    // clang-format on
    // The format chunk behind another one of odd size, which is padded to an even one.
    QByteArray behind = patched(wav, { { 24, 4, 0 } });
    behind.insert(12, QByteArray("junk\x03\0\0\0abc\0", 12));
    WavFixture::patch32(behind, 4, quint32(behind.size() - 8));
    QTest::newRow("sample rate 0 behind another chunk") << behind << rate0;
}

void TestMediaPlayer::headerFaultsInUserWords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, words);
    m_player->setFileName(m_env->createFile(QStringLiteral("bad.wav"), bytes));
    const auto error = thrownMessage<EMCIDeviceError>([&] { m_player->Open(); });
    QCOMPARE(error.value_or(QStringLiteral("<opened>")),
        QStringLiteral("Cannot play \"bad.wav\": %1").arg(words));
    QCOMPARE(m_player->isOpen(), false);
}

void TestMediaPlayer::unreadableFile()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    const QString path = makeWav(QStringLiteral("secret.wav"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    m_player->setFileName(path);
    const auto error = thrownMessage<EMCIDeviceError>([&] { m_player->Open(); });
    QVERIFY(error);
    QVERIFY2(error->contains(QLatin1String("permission")), qPrintable(*error));
    QVERIFY(!error->endsWith(QLatin1Char('.')));
}

void TestMediaPlayer::variants_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frames");
    // Block codecs fill their last block, so their length may be up to a block longer.
    QTest::addColumn<int>("slackMs");

    // clang-format off
    QTest::newRow("PCM 8-bit") << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 1 << 22050 << 2205 << 0;
    QTest::newRow("PCM 16-bit") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 2 << 44100 << 4410 << 0;
    QTest::newRow("PCM 24-bit") << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 2 << 48000 << 4800 << 0;
    QTest::newRow("PCM 32-bit") << (SF_FORMAT_WAV | SF_FORMAT_PCM_32) << 2 << 44100 << 4410 << 0;
    QTest::newRow("float") << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 2 << 44100 << 4410 << 0;
    QTest::newRow("double") << (SF_FORMAT_WAV | SF_FORMAT_DOUBLE) << 1 << 96000 << 9600 << 0;
    QTest::newRow("A-law") << (SF_FORMAT_WAV | SF_FORMAT_ALAW) << 1 << 8000 << 800 << 0;
    QTest::newRow("mu-law") << (SF_FORMAT_WAV | SF_FORMAT_ULAW) << 1 << 8000 << 800 << 0;
    QTest::newRow("IMA ADPCM") << (SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM) << 2 << 44100 << 4410 << 47;
    QTest::newRow("MS ADPCM") << (SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM) << 1 << 22050 << 2205 << 47;
    QTest::newRow("GSM 6.10") << (SF_FORMAT_WAV | SF_FORMAT_GSM610) << 1 << 8000 << 1000 << 40;
    QTest::newRow("WAVE_FORMAT_EXTENSIBLE 5.1") << (SF_FORMAT_WAVEX | SF_FORMAT_PCM_16) << 6 << 48000 << 4800 << 0;
    QTest::newRow("RF64") << (SF_FORMAT_RF64 | SF_FORMAT_PCM_16) << 2 << 44100 << 4410 << 0;
    QTest::newRow("W64 float") << (SF_FORMAT_W64 | SF_FORMAT_FLOAT) << 2 << 44100 << 4410 << 0;
    // clang-format on
}

void TestMediaPlayer::variants()
{
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, frames);
    QFETCH(int, slackMs);

    const QString path = WavFixture::writeSignal(
        QDir(m_env->path()).filePath(QStringLiteral("v.wav")), format, channels, rate, frames);
    QVERIFY(!path.isEmpty());
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(path);
    m_player->Open();
    const int expected = int(qint64(frames) * 1000 / rate);
    QVERIFY2(m_player->Length() >= expected && m_player->Length() <= expected + slackMs,
        qPrintable(QString::number(m_player->Length())));
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Position(), m_player->Length());
}

void TestMediaPlayer::deviceReleasedWhenIdle()
{
    // Nothing sounding for the idle time: the device goes, so that the sound server can
    // suspend; the open file stays, and its next play brings the device back.
    AudioOutput &output = AudioOutput::instance();
    QSignalSpy notices(m_player.get(), &TMediaPlayer::Notify);
    m_player->setFileName(makeWav(QStringLiteral("idle.wav"), 2205));
    m_player->Open();
    QVERIFY(output.isDeviceOpen());
    output.setIdleRelease(std::chrono::milliseconds(200));
    const auto restore = qScopeGuard([&] { output.setIdleRelease(AudioOutput::kIdleRelease); });
    m_player->Play();
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(!output.isDeviceOpen(), kNoticeTimeoutMs);
    QVERIFY(m_player->isOpen());
    QCOMPARE(m_player->Position(), 50);

    m_player->Play();
    QVERIFY(output.isDeviceOpen());
    QCOMPARE(m_player->Mode(), int(mpPlaying));
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(m_player->Position(), 50);
    // And a fresh open after a release plays too.
    QTRY_VERIFY_WITH_TIMEOUT(!output.isDeviceOpen(), kNoticeTimeoutMs);
    m_player->setFileName(makeWav(QStringLiteral("after.wav"), 2205));
    m_player->Open();
    m_player->Play();
    QCOMPARE(m_player->Mode(), int(mpPlaying));
    QVERIFY(notices.wait(kNoticeTimeoutMs));
    QCOMPARE(notices.count(), 3);
}

void TestMediaPlayer::deviceOpenedInBackground()
{
    // The program asks for the device at start, before any open, and goes on at once.
    AudioOutput &output = AudioOutput::instance();
    output.setIdleRelease(std::chrono::milliseconds(1));
    QTRY_VERIFY_WITH_TIMEOUT(!output.isDeviceOpen(), kNoticeTimeoutMs);
    output.setIdleRelease(AudioOutput::kIdleRelease);
    TMediaPlayer::prepareDevice();
    QTRY_VERIFY_WITH_TIMEOUT(output.isDeviceOpen(), kNoticeTimeoutMs);
    QVERIFY(!m_player->isOpen());
}

void TestMediaPlayer::noSoundDevice()
{
    // The device is process-wide, so a machine without sound is tried in a process of
    // its own: this executable again, running only the probe below.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("no-such-driver"));
    env.insert(QStringLiteral("TUNEWREN_NO_SOUND_PROBE"), QStringLiteral("1"));
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationFilePath(), { QStringLiteral("noSoundDeviceProbe") });
    QVERIFY(probe.waitForFinished(30000));
    QVERIFY2(probe.exitCode() == 0, probe.readAllStandardOutput().constData());
}

void TestMediaPlayer::noSoundDeviceProbe()
{
    if (qEnvironmentVariableIsEmpty("TUNEWREN_NO_SOUND_PROBE"))
        QSKIP("runs only in the process noSoundDevice starts");
    for (const QString &name : { makeWav(QStringLiteral("x.wav")), QString() }) {
        m_player->setFileName(name);
        const auto error = thrownMessage<EMCIDeviceError>([&] { m_player->Open(); });
        QVERIFY(error);
        QVERIFY2(error->startsWith(QLatin1String("No sound device: ")), qPrintable(*error));
        QVERIFY2(!error->endsWith(QLatin1Char('.')), qPrintable(*error));
        QCOMPARE(m_player->isOpen(), false);
        QCOMPARE(m_player->Mode(), int(mpNotReady));
    }
}

QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"

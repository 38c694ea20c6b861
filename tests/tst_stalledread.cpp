// SPDX-License-Identifier: GPL-3.0-or-later
// Playback from a file system that stops answering: a read of the playing file blocks
// (tests/stallfs), and whatever halts the play, a new play or the program's end must not
// wait for it. Once the read returns, the file is closed by the thread that read it.
#include "app/mainform/MainForm.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/OpenDescriptors.h"
#include "support/StallingMount.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <functional>
#include <memory>

namespace {

// Past the part a play reads before it starts and the ring's worth the decoder reads
// ahead: the decoder reaches it about a second into the play.
constexpr qint64 kStallOffset = 256 * 1024;
// 20 MB of sound, as a long recording on a card would be.
constexpr long long kBigFrames = 5'000'000;
// A second of sound (176 kB, before the offset): more than the ring, so that only a
// working decoder plays it to its end.
constexpr long long kNextFrames = 44100;
constexpr int kBlockedTimeoutMs = 15000;
constexpr int kNoticeTimeoutMs = 10000;
// The read stays blocked for as long as the test wants; this only has to be well under it.
constexpr qint64 kPromptlyMs = 100;
constexpr int kExitTimeoutMs = 10000;

const QString kBig = QStringLiteral("big.wav");
const QString kNext = QStringLiteral("next.wav");

bool writeSignal(const QString &path, long long frames)
{
    return !WavFixture::writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, frames)
                .isEmpty();
}

qint64 millisecondsOf(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.elapsed();
}

} // namespace

class TestStalledRead : public MainFormFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void playerReturnsAtOnce_data();
    void playerReturnsAtOnce();
    void nextFileOnAWorkingDiskPlays();
    void windowCommandsReturnAtOnce_data();
    void windowCommandsReturnAtOnce();
    void programExitsWhileReadIsBlocked();

private:
    /// Mounts the stalling file system on the scratch folder, showing big.wav and
    /// next.wav; skips the case when it cannot.
    void mountStalledFolder();
    /// Plays @p player's big.wav until its read blocks.
    void playUntilBlocked(TMediaPlayer &player);

    QTemporaryDir m_source;
    std::unique_ptr<StallingMount> m_mount;
};

void TestStalledRead::init()
{
    createEnvironment();
}

void TestStalledRead::cleanup()
{
    // The window first, then the reads are let go and the file system unmounted.
    m_form.reset();
    m_mount.reset();
    tearDown();
}

void TestStalledRead::mountStalledFolder()
{
    QVERIFY(m_source.isValid());
    QVERIFY(writeSignal(m_source.filePath(kBig), kBigFrames));
    QVERIFY(writeSignal(m_source.filePath(kNext), kNextFrames));
    m_mount = std::make_unique<StallingMount>(m_source.path(), m_env->path(), kStallOffset);
    if (!m_mount->isMounted())
        QSKIP(qPrintable(m_mount->whyNot()));
}

void TestStalledRead::playUntilBlocked(TMediaPlayer &player)
{
    player.setFileName(m_mount->path(kBig));
    player.Open();
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(m_mount->readBlocked(), kBlockedTimeoutMs);
    QCOMPARE(player.Mode(), int(mpPlaying));
}

void TestStalledRead::playerReturnsAtOnce_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("Stop") << QStringLiteral("Stop");
    QTest::newRow("Close") << QStringLiteral("Close");
    QTest::newRow("Stop, then Close") << QStringLiteral("Stop Close");
    QTest::newRow("Open of the same file") << QStringLiteral("Open");
}

void TestStalledRead::playerReturnsAtOnce()
{
    QFETCH(QString, call);
    mountStalledFolder();
    auto player = std::make_unique<TMediaPlayer>();
    playUntilBlocked(*player);

    for (const QString &step : call.split(u' ')) {
        const qint64 ms = millisecondsOf([&] {
            if (step == QLatin1String("Stop"))
                player->Stop();
            else if (step == QLatin1String("Close"))
                player->Close();
            else
                player->Open(); // closes first; the header reads well before the offset
        });
        QVERIFY2(ms < kPromptlyMs, qPrintable(QStringLiteral("%1 took %2 ms").arg(step).arg(ms)));
    }
    player.reset();

    // The read that was stuck returns; the thread that made it closes the file.
    m_mount->release();
    QTRY_VERIFY_WITH_TIMEOUT(!OpenDescriptors::holds(m_mount->path(kBig)), kNoticeTimeoutMs);
}

void TestStalledRead::nextFileOnAWorkingDiskPlays()
{
    mountStalledFolder();
    QTemporaryDir working;
    const QString next = working.filePath(kNext);
    QVERIFY(writeSignal(next, kNextFrames));
    TMediaPlayer player;
    playUntilBlocked(player);

    QSignalSpy notices(&player, &TMediaPlayer::Notify);
    const qint64 ms = millisecondsOf([&] {
        player.setFileName(next);
        player.Open();
        player.Play();
    });
    QVERIFY2(ms < kPromptlyMs, qPrintable(QStringLiteral("the new play took %1 ms").arg(ms)));
    // The stuck play's notice, then the new one's once the device has taken all of it:
    // a second of sound, more than the ring holds, so a decoder had to read it.
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 2, kNoticeTimeoutMs);
    QCOMPARE(player.Position(), player.Length());
    QVERIFY(m_mount->readBlocked());
}

void TestStalledRead::windowCommandsReturnAtOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("halts");
    QTest::newRow("Space") << QStringLiteral("StopKey") << false << true;
    QTest::newRow("click on another file") << kNext << false << false;
    QTest::newRow("Exit") << QStringLiteral("Exit1") << false << true;
    QTest::newRow("Delete, answered No") << QStringLiteral("SBDelete") << true << true;
    QTest::newRow("Rename, cancelled") << QStringLiteral("SBRename") << true << true;
    QTest::newRow("Move, cancelled") << QStringLiteral("SBMove") << true << true;
    QTest::newRow("Copy, cancelled") << QStringLiteral("SBCopy") << true << true;
    // The play goes on behind the dialog.
    QTest::newRow("Options, cancelled") << QStringLiteral("Options1") << true << false;
}

void TestStalledRead::windowCommandsReturnAtOnce()
{
    QFETCH(QString, command);
    QFETCH(bool, modal);
    QFETCH(bool, halts);
    mountStalledFolder();
    openMainForm();
    QVERIFY(showMainForm());
    m_form->FileListBox1->rereadFolder();

    const auto run = [&] {
        if (command == kNext) {
            QVERIFY(m_form->FileListBox1->selectName(kNext));
            m_form->FileListBox1Click(m_form->FileListBox1);
        } else if (command == QLatin1String("StopKey")) {
            QTest::keyClick(m_form->FileListBox1, Qt::Key_Space);
        } else {
            ModalAnswerer answerer;
            if (modal)
                answerer.answerKey(Qt::Key_Escape);
            runCommand(command);
            QVERIFY(answerer.waitAllAnswered());
        }
    };
    // What the command takes with nothing to wait for: the dialogs' own time.
    qint64 idleMs = 0;
    if (modal) {
        QVERIFY(m_form->FileListBox1->selectName(kNext));
        idleMs = millisecondsOf(run);
    }

    QVERIFY(m_form->FileListBox1->selectName(kBig));
    m_form->FileListBox1Click(m_form->FileListBox1);
    QTRY_VERIFY_WITH_TIMEOUT(m_mount->readBlocked(), kBlockedTimeoutMs);
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));

    const qint64 ms = millisecondsOf(run);
    QVERIFY2(ms < idleMs + kPromptlyMs,
        qPrintable(QStringLiteral("%1 took %2 ms (%3 ms with nothing playing)")
                       .arg(command)
                       .arg(ms)
                       .arg(idleMs)));
    if (command == kNext) {
        QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
        QVERIFY(notices.wait(kNoticeTimeoutMs));
        QCOMPARE(m_form->MediaPlayer1->FileName(), m_mount->path(kNext));
    } else if (halts) {
        QVERIFY(playbackHalted());
    }
}

void TestStalledRead::programExitsWhileReadIsBlocked()
{
#ifndef TUNEWREN_EXIT_DRIVER
    QSKIP("the stalling file system was not built (no libfuse3)");
#else
    mountStalledFolder();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(
        QStringLiteral(TUNEWREN_EXIT_DRIVER), { m_env->path(), kBig, m_mount->blockedMarker() });
    QVERIFY(program.waitForStarted());
    QVERIFY2(program.waitForReadyRead(kBlockedTimeoutMs), "the program never chose Exit");
    QVERIFY(m_mount->readBlocked());
    // The read stays blocked; the program must end all the same.
    QVERIFY2(program.waitForFinished(kExitTimeoutMs), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
#endif
}

QTEST_MAIN(TestStalledRead)
#include "tst_stalledread.moc"

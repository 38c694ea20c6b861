// SPDX-License-Identifier: GPL-3.0-or-later
// Playback from a file system that stops answering: a read of the playing file blocks
// (tests/stallfs), and whatever halts the play, a new play or the program's end must not
// wait for it. Once the read returns, the file is closed by the thread that read it.
// The same goes for a file whose header or first sound cannot be read: the click on it
// returns, and what it asked for happens once the read does, unless the user moved on.
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/OpenDescriptors.h"
#include "support/StallingMount.h"
#include "support/ThrownMessage.h"
#include "support/WavFixture.h"

#include "platform/controls/RzProgressBar.h"
#include "platform/errors/Exception.h"
#include "platform/forms/Timer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Past the part a play reads before it starts and the ring's worth the decoder reads
// ahead: the decoder reaches it about a second into the play.
constexpr qint64 kStallOffset = 256 * 1024;
// Where the reads stop for a file whose opening hangs: at its first byte (the header), or
// just past the 44 bytes of header libsndfile writes (the first sound a play reads).
constexpr qint64 kAtHeader = 0;
constexpr qint64 kPastHeader = 64;
// 20 MB of sound, as a long recording on a card would be.
constexpr long long kBigFrames = 5'000'000;
// A second of sound (176 kB, before the offset): more than the ring, so that only a
// working decoder plays it to its end.
constexpr long long kNextFrames = 44100;
constexpr int kBlockedTimeoutMs = 15000;
constexpr int kNoticeTimeoutMs = 10000;
// The read stays blocked for as long as the test wants; this only has to be well under it.
// An instrumented build runs several times slower, and its bound is still far from a read
// that never returns.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TUNEWREN_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TUNEWREN_INSTRUMENTED 1
#endif
#endif
#ifdef TUNEWREN_INSTRUMENTED
constexpr qint64 kPromptlyMs = 1000;
#else
constexpr qint64 kPromptlyMs = 100;
#endif
constexpr int kExitTimeoutMs = 10000;

const QString kBig = QStringLiteral("big.wav");
const QString kNext = QStringLiteral("next.wav");
const QString kBroken = QStringLiteral("broken.wav");
const QString kClick = QStringLiteral("click");
const QString kRightClick = QStringLiteral("right click");
const QString kEnter = QStringLiteral("Enter");
const QString kSpace = QStringLiteral("Space");
const QString kEditor = QStringLiteral("double click for the editor");
const QString kWorkingFile = QStringLiteral("click on a file on a working disk");

// A header whose format chunk says no channels: refused by the open, whatever reads it.
QByteArray brokenWavBytes()
{
    QByteArray bytes = WavFixture::pcm16Bytes(1000);
    bytes[22] = 0;
    bytes[23] = 0;
    return bytes;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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
    void programExitsWhileReadIsBlocked_data();
    void programExitsWhileReadIsBlocked();
    void openOfAHangingFileReturns_data();
    void openOfAHangingFileReturns();
    void movingOnDropsTheHangingOpen_data();
    void movingOnDropsTheHangingOpen();
    void brokenFileReadLateSaysWhatAClickWould();

private:
    /// Mounts the stalling file system on the scratch folder, showing big.wav, next.wav and
    /// broken.wav, with reads stopping at @p stallOffset; skips the case when it cannot.
    void mountStalledFolder(qint64 stallOffset = kStallOffset);
    /// Opens and shows the main window on the stalled folder.
    void showStalledFolder();
    /// Plays @p name of the shown folder as the user does with @p gesture.
    void playByGesture(const QString &gesture, const QString &name);
    /// Plays @p player's big.wav until its read blocks.
    void playUntilBlocked(TMediaPlayer &player);

    QTemporaryDir m_source;
    std::unique_ptr<StallingMount> m_mount;
};

void TestStalledRead::init()
{
    // The user's wait, which every other test lengthens for its working disk.
    TMediaPlayer::setOpenWait(TMediaPlayer::kOpenWait);
    createEnvironment();
}

void TestStalledRead::cleanup()
{
    // The window first, then the reads are let go and the file system unmounted.
    m_form.reset();
    m_mount.reset();
    tearDown();
}

void TestStalledRead::mountStalledFolder(qint64 stallOffset)
{
    QVERIFY(m_source.isValid());
    QVERIFY(writeSignal(m_source.filePath(kBig), kBigFrames));
    QVERIFY(writeSignal(m_source.filePath(kNext), kNextFrames));
    QVERIFY(writeBytes(m_source.filePath(kBroken), brokenWavBytes()));
    m_mount = std::make_unique<StallingMount>(m_source.path(), m_env->path(), stallOffset);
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
    // The decoder's read of this very file still hangs: the play is refused, not waited for.
    QTest::newRow("Stop, then Play") << QStringLiteral("Stop Play");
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
            else if (step == QLatin1String("Play"))
                player->Play();
            else
                player->Open(); // closes first; the header reads well before the offset
        });
        QVERIFY2(ms < kPromptlyMs, qPrintable(QStringLiteral("%1 took %2 ms").arg(step).arg(ms)));
    }
    if (call.endsWith(QLatin1String("Play")))
        QCOMPARE(player->Mode(), int(mpStopped));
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

void TestStalledRead::programExitsWhileReadIsBlocked_data()
{
    QTest::addColumn<qint64>("stallOffset");
    QTest::newRow("read of the playing file") << kStallOffset;
    QTest::newRow("read of the header of the file opening") << kAtHeader;
}

void TestStalledRead::programExitsWhileReadIsBlocked()
{
#ifndef TUNEWREN_EXIT_DRIVER
    QSKIP("the stalling file system was not built (no libfuse3)");
#else
    QFETCH(qint64, stallOffset);
    mountStalledFolder(stallOffset);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(StallingMount::builtProgram(TUNEWREN_EXIT_DRIVER),
        { m_env->path(), kBig, m_mount->blockedMarker() });
    QVERIFY(program.waitForStarted());
    QVERIFY2(program.waitForReadyRead(kBlockedTimeoutMs), "the program never chose Exit");
    QVERIFY(m_mount->readBlocked());
    // The read stays blocked; the program must end all the same.
    QVERIFY2(program.waitForFinished(kExitTimeoutMs), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
#endif
}

void TestStalledRead::showStalledFolder()
{
    openMainForm();
    QVERIFY(showMainForm());
    m_form->FileListBox1->rereadFolder();
}

void TestStalledRead::playByGesture(const QString &gesture, const QString &name)
{
    QVERIFY(m_form->FileListBox1->selectName(name));
    if (gesture == kClick) {
        m_form->FileListBox1Click(m_form->FileListBox1);
    } else if (gesture == kEnter) {
        QTest::keyClick(m_form->FileListBox1, Qt::Key_Return);
    } else {
        const QPoint row
            = m_form->FileListBox1->visualRect(m_form->FileListBox1->currentIndex()).center();
        m_form->FileListBox1MouseUp(
            m_form->FileListBox1, Qt::RightButton, Qt::NoModifier, row.x(), row.y());
    }
}

void TestStalledRead::openOfAHangingFileReturns_data()
{
    QTest::addColumn<qint64>("stallOffset");
    QTest::addColumn<QString>("gesture");
    for (const QString &gesture : { kClick, kRightClick, kEnter }) {
        QTest::addRow("header, %s", qPrintable(gesture)) << kAtHeader << gesture;
        QTest::addRow("first sound, %s", qPrintable(gesture)) << kPastHeader << gesture;
    }
}

void TestStalledRead::openOfAHangingFileReturns()
{
    QFETCH(qint64, stallOffset);
    QFETCH(QString, gesture);
    mountStalledFolder(stallOffset);
    showStalledFolder();

    const qint64 ms = millisecondsOf([&] { playByGesture(gesture, kBig); });
    QVERIFY2(
        ms < kPromptlyMs, qPrintable(QStringLiteral("the %1 took %2 ms").arg(gesture).arg(ms)));
    QVERIFY(m_mount->readBlocked());
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpOpen));
    // The progress tick asks the player while it opens.
    m_form->Timer1Timer(m_form->Timer1);
    QCOMPARE(m_form->ProgressBar1->Percent(), 0);

    // Nothing happened since: the file plays once it can be read, as the gesture asked.
    m_mount->release();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->MediaPlayer1->Mode(), int(mpPlaying), kNoticeTimeoutMs);
    QCOMPARE(m_form->MediaPlayer1->FileName(), m_mount->path(kBig));
    QCOMPARE(m_form->MediaPlayer1->Looping(), gesture == kRightClick);
    QVERIFY(m_form->Timer1->Enabled());

    m_form->HaltPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(!OpenDescriptors::holds(m_mount->path(kBig)), kNoticeTimeoutMs);
}

void TestStalledRead::movingOnDropsTheHangingOpen_data()
{
    QTest::addColumn<qint64>("stallOffset");
    QTest::addColumn<QString>("action");
    for (const QString &action : { kSpace, kEditor, kWorkingFile }) {
        QTest::addRow("header, %s", qPrintable(action)) << kAtHeader << action;
        QTest::addRow("first sound, %s", qPrintable(action)) << kPastHeader << action;
    }
}

void TestStalledRead::movingOnDropsTheHangingOpen()
{
    QFETCH(qint64, stallOffset);
    QFETCH(QString, action);
    mountStalledFolder(stallOffset);
    QTemporaryDir working;
    QVERIFY(writeSignal(working.filePath(kNext), kNextFrames));
    showStalledFolder();
    playByGesture(kClick, kBig);
    QTRY_VERIFY_WITH_TIMEOUT(m_mount->readBlocked(), kBlockedTimeoutMs);

    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    if (action == kWorkingFile)
        m_form->FileListBox1->setDirectory(working.path());
    // An editor that ends at once: what matters is that the file does not start playing
    // beside it once its open comes back.
    m_form->EditorProgram = QStringLiteral("/bin/true");
    const qint64 ms = millisecondsOf([&] {
        if (action == kSpace)
            QTest::keyClick(m_form->FileListBox1, Qt::Key_Space);
        else if (action == kEditor)
            m_form->FileListBox1DblClick(m_form->FileListBox1);
        else
            playByGesture(kClick, kNext);
    });
    QVERIFY2(ms < kPromptlyMs, qPrintable(QStringLiteral("%1 took %2 ms").arg(action).arg(ms)));
    if (action != kWorkingFile) {
        QVERIFY(playbackHalted());
    } else {
        // A second of sound, more than the ring holds: a decoder had to read it.
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, kNoticeTimeoutMs);
        QCOMPARE(m_form->MediaPlayer1->Position(), m_form->MediaPlayer1->Length());
    }

    // The read returns: the open given up lets go of its file and plays nothing.
    m_mount->release();
    QTRY_VERIFY_WITH_TIMEOUT(!OpenDescriptors::holds(m_mount->path(kBig)), kNoticeTimeoutMs);
    QCoreApplication::processEvents();
    if (action != kWorkingFile) {
        QVERIFY(playbackHalted());
    } else {
        QCOMPARE(m_form->MediaPlayer1->FileName(), working.filePath(kNext));
        QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpStopped));
        QCOMPARE(notices.size(), 1);
    }
}

void TestStalledRead::brokenFileReadLateSaysWhatAClickWould()
{
    // What the open says at once on a working disk.
    QTemporaryDir working;
    QVERIFY(writeBytes(working.filePath(kBroken), brokenWavBytes()));
    const std::optional<QString> refusal = thrownMessage<EMCIDeviceError>([&] {
        TMediaPlayer player;
        player.setFileName(working.filePath(kBroken));
        player.Open();
    });
    QVERIFY(refusal.has_value());

    mountStalledFolder(kAtHeader);
    showStalledFolder();
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return);
    const qint64 ms = millisecondsOf([&] { playByGesture(kClick, kBroken); });
    QVERIFY2(ms < kPromptlyMs, qPrintable(QStringLiteral("the click took %1 ms").arg(ms)));
    QCOMPARE(answerer.pending(), 1);

    m_mount->release();
    QVERIFY(answerer.waitAllAnswered(kNoticeTimeoutMs));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, *refusal + u'.');
    QVERIFY(playbackHalted());
    QTRY_VERIFY_WITH_TIMEOUT(!OpenDescriptors::holds(m_mount->path(kBroken)), kNoticeTimeoutMs);
}

QTEST_MAIN(TestStalledRead)
#include "tst_stalledread.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Playback as the user drives it from the main window: click, right click, keyboard,
// the progress bar, loop restarts, a bad file and the stop sequence.
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/forms/Timer.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <functional>

// Each test, and each row of a data-driven one, runs against a main form built by init() over four
// files and taken down again by cleanup(). Real mouse and key events, or direct calls on the form,
// drive it, and the checks read the list selection, the player's state, the timer, the bar and the
// LoopMode flag. Signal spies tell the two endings apart: Notify marks the end of a play,
// PassEnded the end of one pass through a looping file. Notices may arrive after the action that
// caused them, so the tests wait for them before checking what follows.
class TestPlayback : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void leftClickPlaysOnceAndBarEndsAt100();
    void rightClickSelectsAndLoops();
    void loopEndsWithoutSpinning_data();
    void loopEndsWithoutSpinning();
    void optionsCommandKeepsThePlayerInStep_data();
    void optionsCommandKeepsThePlayerInStep();
    void leftClickEndsLoopMode();
    void rightClickBelowLastItemOpensDeviceAlone();
    void otherButtonsReleaseDoNothing();
    void keyboardMovePlaysEachFile();
    void badFileShowsErrorBoxAndKeepsBar();
    void haltPlaybackStopsEverything();
    void tickWithNoSamplesShowsZero();

private:
    // Gives the middle of a 16-pixel row in an unscrolled list: row 1 gives y = 24. A row past the
    // last one is allowed and gives a point below the items.
    QPoint rowPoint(int row) const { return QPoint(20, row * 16 + 8); }
    QWidget *viewport() const { return m_form->FileListBox1->viewport(); }
};

void TestPlayback::init()
{
    // The environment must exist before the files are written into it, and the files come before
    // the form opens, because nothing here asks the list to refresh before it is counted.
    createEnvironment();
    // A fifth of a second each: long enough to be caught playing, short enough to loop.
    for (const char *name : { "a.wav", "b.wav", "c.wav" })
        QVERIFY(!WavFixture::writeSignal(
            m_env->path() + "/" + name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 8820)
                     .isEmpty());
    // The length 20 is given outright because the literal holds zero bytes, at which a plain C
    // string would end after five characters. The file is listed like the others, as row 3, and
    // fails only when it is opened.
    m_env->createFile(QStringLiteral("d-broken.wav"), QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20));
    openMainForm();
    QVERIFY(showMainForm());
    QCOMPARE(m_form->FileListBox1->Count(), 4);
}

void TestPlayback::cleanup()
{
    tearDown();
}

void TestPlayback::leftClickPlaysOnceAndBarEndsAt100()
{
    // The spy is set up before the click so that the notice cannot be missed, however short the
    // play.
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowPoint(1));
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
    QCOMPARE(m_form->MediaPlayer1->FileName(), m_env->path() + "/b.wav");
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    QVERIFY(m_form->Timer1->Enabled());
    QVERIFY(!m_form->LoopMode);

    QVERIFY(notices.wait(3000));
    // The bar is polled because it is moved by timer ticks, and the last one may come after the
    // notice.
    QTRY_COMPARE(int(m_form->ProgressBar1->Percent()), 100);
    // Ended: the file stays open and stopped, the timer keeps running, no restart.
    runNoticeHandler();
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpStopped));
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QVERIFY(m_form->Timer1->Enabled());
    QCOMPARE(int(notices.size()), 1);
}

void TestPlayback::rightClickSelectsAndLoops()
{
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    QSignalSpy passes(m_form->MediaPlayer1, &TMediaPlayer::PassEnded);
    // The bar's values, tick by tick: it starts again at each pass.
    QList<int> shown;
    connect(m_form->Timer1, &TTimer::Timer, this,
        [&] { shown.append(m_form->ProgressBar1->Percent()); });
    QTest::mouseClick(viewport(), Qt::RightButton, {}, rowPoint(2));
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 2);
    QVERIFY(m_form->LoopMode);
    QVERIFY(m_form->MediaPlayer1->Looping());
    QCOMPARE(m_form->MediaPlayer1->FileName(), m_env->path() + "/c.wav");
    // The file starts again from its beginning at each end, without ever stopping.
    QTRY_VERIFY_WITH_TIMEOUT(passes.size() >= 3, 5000);
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    QCOMPARE(notices.size(), 0);
    // Looks for two neighbouring ticks where the value falls, as in 40, 90, 10, where 90 is
    // greater than 10. A bar that only climbed to 100 and stayed there would give no such pair.
    QTRY_VERIFY(std::adjacent_find(shown.begin(), shown.end(), std::greater<int>()) != shown.end());
}

void TestPlayback::loopEndsWithoutSpinning_data()
{
    QTest::addColumn<bool>("cutWhilePlaying");
    QTest::newRow("file without frames") << false;
    QTest::newRow("file cut to nothing while it loops") << true;
}

void TestPlayback::loopEndsWithoutSpinning()
{
    // A looping file that gives no sound stops, rather than starting and ending again
    // and again with the bar flickering.
    QFETCH(bool, cutWhilePlaying);
    const QString path = m_env->path() + "/a.wav";
    // Only the first row empties a.wav before the play. The list was filled in init(), so the file
    // keeps row 0 with no frames in it.
    if (!cutWhilePlaying)
        QVERIFY(!WavFixture::writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 0)
                     .isEmpty());
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    QSignalSpy passes(m_form->MediaPlayer1, &TMediaPlayer::PassEnded);
    QTest::mouseClick(viewport(), Qt::RightButton, {}, rowPoint(0));
    QVERIFY(m_form->LoopMode);
    if (cutWhilePlaying) {
        // One finished pass proves that the loop was really running before the file is cut to zero
        // bytes under it.
        QTRY_VERIFY_WITH_TIMEOUT(passes.size() >= 1, 3000);
        QVERIFY(QFile::resize(path, 0));
        QVERIFY(notices.wait(3000));
    }
    QTRY_COMPARE(m_form->MediaPlayer1->Mode(), int(mpStopped));
    const qsizetype settled = notices.size();
    // wait() returns false when no signal comes, so this passes only after 300 ms of silence. The
    // count taken before it may be 0 or 1, since either is accepted for a file without frames.
    QVERIFY(!notices.wait(300));
    QCOMPARE(notices.size(), settled);
    QVERIFY(settled <= 1);
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpStopped));
    QVERIFY(m_form->MediaPlayer1->isOpen());
}

void TestPlayback::optionsCommandKeepsThePlayerInStep_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("loops");
    // clang-format off
    QTest::newRow("Loop=1 turns a single play into a loop") << QByteArray("[Options]\nLoop=1\n") << true;
    QTest::newRow("no Loop key ends a loop after its pass") << QByteArray("[Options]\n") << false;
    // clang-format on
}

void TestPlayback::optionsCommandKeepsThePlayerInStep()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, loops);
    // The settings are stored after the form has opened, so the new loop value can reach it only
    // through the command below.
    m_env->storeSettings(settings);
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    QSignalSpy passes(m_form->MediaPlayer1, &TMediaPlayer::PassEnded);
    // Starts in the mode opposite to the expected one, so that the command has something to
    // change: when a loop is expected, the play begins with a left click as a single one.
    QTest::mouseClick(viewport(), loops ? Qt::LeftButton : Qt::RightButton, {}, rowPoint(0));
    QCOMPARE(m_form->MediaPlayer1->Looping(), !loops);
    ModalAnswerer answerer;
    // The answer is queued first because a modal dialog holds up the call that opens it.
    // Cancelling still leaves the stored loop value in force, as the checks after it show.
    answerer.answerButton(QStringLiteral("Cancel"));
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(m_form->LoopMode, loops);
    QCOMPARE(m_form->MediaPlayer1->Looping(), loops);
    if (loops) {
        // The play under way goes on into a second pass.
        QTRY_VERIFY_WITH_TIMEOUT(passes.size() >= 1, 3000);
        QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    } else {
        // The loop ends with the pass under way, once.
        QVERIFY(notices.wait(3000));
        QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpStopped));
        // A pass lasts 0.2 s, so a wrongly started second one would end, and send its notice,
        // within these 300 ms.
        QVERIFY(!notices.wait(300));
        QCOMPARE(notices.size(), 1);
    }
}

void TestPlayback::leftClickEndsLoopMode()
{
    QTest::mouseClick(viewport(), Qt::RightButton, {}, rowPoint(0));
    QVERIFY(m_form->LoopMode);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowPoint(0));
    QVERIFY(!m_form->LoopMode);
    // One notice for the cut loop, one for the end of the single play.
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 2, 3000);
    runNoticeHandler();
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpStopped));
}

void TestPlayback::rightClickBelowLastItemOpensDeviceAlone()
{
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowPoint(0));
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    // Row 10 gives y = 168, well below the four rows, which end at y = 64. The click clears the
    // selection and still turns loop mode on.
    QTest::mouseClick(viewport(), Qt::RightButton, {}, rowPoint(10));
    QVERIFY(m_form->LoopMode);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), -1);
    QVERIFY(m_form->MediaPlayer1->FileName().isEmpty());
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QCOMPARE(m_form->MediaPlayer1->Length(), 0);
    // The play the click cut short sends its notice, and loop mode answers it by playing
    // the empty device.
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 3000);
    runNoticeHandler();
    // Drops the notice already accounted for, so that the count below covers only what follows the
    // handler.
    notices.clear();
    // No file, no notice: loop mode cannot spin on an empty device.
    QVERIFY(!notices.wait(300)); // a while with nothing to wait for: no notice may come in it
    QCOMPARE(notices.size(), 0);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QCOMPARE(int(m_form->ProgressBar1->Percent()), 0);
}

void TestPlayback::otherButtonsReleaseDoNothing()
{
    QTest::mouseClick(viewport(), Qt::MiddleButton, {}, rowPoint(1));
    QCOMPARE(m_form->FileListBox1->ItemIndex(), -1);
    QVERIFY(!m_form->MediaPlayer1->isOpen());
    QVERIFY(!m_form->LoopMode);
}

void TestPlayback::keyboardMovePlaysEachFile()
{
    m_form->FileListBox1->takeFocus();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowPoint(0));
    // The click leaves row 0 current, so the two Down keys reach rows 1 and 2. The file name is
    // compared straight after each key, so the move itself must load the file, without waiting for
    // the play before it to end.
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Down);
    QCOMPARE(m_form->MediaPlayer1->FileName(), m_env->path() + "/b.wav");
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Down);
    QCOMPARE(m_form->MediaPlayer1->FileName(), m_env->path() + "/c.wav");
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
}

void TestPlayback::badFileShowsErrorBoxAndKeepsBar()
{
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowPoint(0));
    QTRY_VERIFY(m_form->ProgressBar1->Percent() > 0);
    // The timer is stopped so that no tick can move the bar between reading its value and
    // comparing it. It also lets the later check show that a failed open does not start the timer
    // again.
    m_form->Timer1->setEnabled(false);
    const int shown = m_form->ProgressBar1->Percent();

    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return);
    QTest::mouseClick(viewport(), Qt::RightButton, {}, rowPoint(3));
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Tunewren"));
    QVERIFY(answerer.seen().first().text.endsWith(QLatin1Char('.')));
    // Together with the check before it, this rules out a message made of the full stop alone.
    QVERIFY(answerer.seen().first().text.size() > 1);
    QVERIFY(!m_form->MediaPlayer1->isOpen());
    QVERIFY(!m_form->Timer1->Enabled());
    QCOMPARE(int(m_form->ProgressBar1->Percent()), shown);
    // Loop mode is set by the right click even when the file cannot be opened.
    QVERIFY(m_form->LoopMode);
}

void TestPlayback::haltPlaybackStopsEverything()
{
    QTest::mouseClick(viewport(), Qt::RightButton, {}, rowPoint(0));
    QTRY_VERIFY(m_form->ProgressBar1->Percent() > 0);
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    m_form->HaltPlayback();
    QVERIFY(!m_form->MediaPlayer1->isOpen());
    QVERIFY(!m_form->Timer1->Enabled());
    QCOMPARE(int(m_form->ProgressBar1->Percent()), 0);
    // Loop mode outlasts the halt, which is why the late notice matters: a restart is held off by
    // the closed player, not by the flag.
    QVERIFY(m_form->LoopMode);
    // A late notice for the closed play finds nothing to restart.
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 3000);
    runNoticeHandler();
    QVERIFY(!m_form->MediaPlayer1->isOpen());
}

void TestPlayback::tickWithNoSamplesShowsZero()
{
    m_form->MediaPlayer1->setFileName(QString());
    m_form->MediaPlayer1->Open();
    // Starts from a value other than 0, so that reading 0 afterwards proves the tick wrote it. The
    // handler is called directly, so no timer has to run.
    m_form->ProgressBar1->setPercent(7);
    ModalAnswerer answerer;
    m_form->Timer1Timer(m_form->Timer1);
    QCOMPARE(int(m_form->ProgressBar1->Percent()), 0);
    // No answer was queued; the answerer is here only to show that the tick opened no message box.
    QVERIFY(answerer.seen().isEmpty());
}

// The class is declared in this source file, so the moc output included below has to be compiled
// along with it.
QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"

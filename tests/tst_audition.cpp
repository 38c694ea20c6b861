// SPDX-License-Identifier: GPL-3.0-or-later
// Audition at the main window: the level keys and the level kept in the settings file, the
// seek keys and the click on the percent bar, the cue-mark keys. What reaches the device is
// checked where the player is tested; here, what the window asks of it.
#include "app/PlaybackLevel.h"
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "support/LargeWav.h"
#include "support/MainFormFixture.h"
#include "support/OpenDescriptors.h"
#include "support/WavChunkWriter.h"
#include "support/WavFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <sndfile.h>

namespace {

constexpr int kRate = 8000;
constexpr qint64 kFrames = 10 * kRate; // ten seconds
// What a play moves on by, at most, between a key and the look at the position: the
// dummy device plays in real time, and a loaded machine may take a while to come back.
constexpr qint64 kSlack = kRate / 2;

} // namespace

class TestAudition : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void levelSteps_data();
    void levelSteps();
    void storedLevelIsReadAtStart_data();
    void storedLevelIsReadAtStart();
    void levelKeys_data();
    void levelKeys();
    void levelNoteGivesWayToPercent();
    void seekKeysMoveByATenth();
    void clickOnBarSeeks();
    void nothingPlayingNothingMoves();
    void markKeys();
    void waveformFollowsThePlay();

    void init() { TMediaPlayer::setLevel(0); }
    void cleanup()
    {
        tearDown();
        TMediaPlayer::setLevel(0);
    }

private:
    void openWithSettings(const QByteArray &settings);
    void play(const QString &name, Qt::MouseButton button = Qt::LeftButton);
    qint64 position() const { return m_form->MediaPlayer1->PositionFrame(); }
    QString barDescription() const;
};

void TestAudition::openWithSettings(const QByteArray &settings)
{
    createEnvironment();
    if (!settings.isNull())
        m_env->storeSettings(settings);
    QVERIFY(WavFixture::writeSignal(
        path(QStringLiteral("a.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, kFrames)
                .size());
    // Silent, with its marks after the sound and out of order, as a recorder may leave them.
    QVERIFY(WavChunkWriter()
                .chunk("fmt ", WavChunkWriter::fmtBody(1, 1, kRate, 16))
                .sparseData(kFrames * 2)
                .chunk("cue ", WavChunkWriter::cueBody({ 3 * kRate, 1 * kRate, 6 * kRate }))
                .writeTo(path(QStringLiteral("marked.wav"))));
    openMainForm();
    QVERIFY(showMainForm());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->FileListBox1->rereadFolder();
}

void TestAudition::play(const QString &name, Qt::MouseButton button)
{
    TFileListBox *files = m_form->FileListBox1;
    int index = 0;
    while (index < files->Count() && files->Item(index) != name)
        ++index;
    QVERIFY(index < files->Count());
    const QPoint point = files->visualRect(files->model()->index(index, 0)).center();
    QTest::mouseClick(files->viewport(), button, {}, point);
    QTRY_COMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    QCOMPARE(m_form->MediaPlayer1->FileName(), path(name));
}

QString TestAudition::barDescription() const
{
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(m_form->ProgressBar1);
    return bar ? bar->text(QAccessible::Description) : QString();
}

void TestAudition::levelSteps_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("quieter");
    QTest::addColumn<int>("louder");
    QTest::addColumn<QString>("text");
    QTest::newRow("the file as it is") << 0 << -3 << 0 << QStringLiteral("0 dB");
    QTest::newRow("a step down") << -3 << -6 << 0 << QStringLiteral("\u22123 dB");
    QTest::newRow("between steps") << -10 << -12 << -9 << QStringLiteral("\u221210 dB");
    QTest::newRow("just below a step") << -11 << -12 << -9 << QStringLiteral("\u221211 dB");
    QTest::newRow("the lowest") << -45 << -45 << -42 << QStringLiteral("\u221245 dB");
    QTest::newRow("above the lowest step") << -44 << -45 << -42 << QStringLiteral("\u221244 dB");
}

void TestAudition::levelSteps()
{
    QFETCH(int, level);
    QFETCH(int, quieter);
    QFETCH(int, louder);
    QFETCH(QString, text);
    QCOMPARE(PlaybackLevel::quieter(level), quieter);
    QCOMPARE(PlaybackLevel::louder(level), louder);
    QCOMPARE(PlaybackLevel::text(level), text);
}

void TestAudition::storedLevelIsReadAtStart_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("level");
    QTest::newRow("no settings file") << QByteArray() << 0;
    QTest::newRow("no Level key") << QByteArray("[Options]\nLoop=1\n") << 0;
    QTest::newRow("a step") << QByteArray("[Options]\nLevel=-9\n") << -9;
    QTest::newRow("between steps") << QByteArray("[Options]\nLevel=-10\n") << -10;
    QTest::newRow("not a whole number") << QByteArray("[Options]\nLevel=-9.5\n") << 0;
    QTest::newRow("words") << QByteArray("[Options]\nLevel=quiet\n") << 0;
    QTest::newRow("above 0") << QByteArray("[Options]\nLevel=6\n") << 0;
    QTest::newRow("below the lowest") << QByteArray("[Options]\nLevel=-60\n") << -45;
    QTest::newRow("far below") << QByteArray("[Options]\nLevel=-2147483648\n") << -45;
}

void TestAudition::storedLevelIsReadAtStart()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, level);
    openWithSettings(settings);
    QCOMPARE(TMediaPlayer::Level(), level);
    QCOMPARE(barDescription(), QStringLiteral("Level %1").arg(PlaybackLevel::text(level)));
    // Reading writes nothing: the file stays as the user left it.
    QCOMPARE(m_env->storedSettings(), settings.isNull() ? QByteArray("<no file>") : settings);
}

void TestAudition::levelKeys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QByteArray>("keys"); // d: Ctrl+Down, u: Ctrl+Up, 0: Ctrl+0
    QTest::addColumn<int>("level");
    // clang-format off
    QTest::newRow("down, in the file list") << QStringLiteral("files") << QByteArray("d") << -3;
    QTest::newRow("down three times") << QStringLiteral("files") << QByteArray("ddd") << -9;
    QTest::newRow("down, in the folder list") << QStringLiteral("folders") << QByteArray("dd") << -6;
    QTest::newRow("down, in the volume selector") << QStringLiteral("volumes") << QByteArray("d") << -3;
    QTest::newRow("never above 0") << QStringLiteral("files") << QByteArray("duu") << 0;
    QTest::newRow("never below the lowest") << QStringLiteral("files") << QByteArray(20, 'd') << TMediaPlayer::kLowestLevel;
    QTest::newRow("back to 0") << QStringLiteral("folders") << QByteArray("ddd0") << 0;
    // clang-format on
}

void TestAudition::levelKeys()
{
    QFETCH(QString, focus);
    QFETCH(QByteArray, keys);
    QFETCH(int, level);
    openWithSettings(QByteArray("[Options]\nEditor=/usr/bin/true\n"));
    play(QStringLiteral("a.wav"));
    const int selected = m_form->FileListBox1->ItemIndex();
    QWidget *target = focus == QLatin1String("files") ? static_cast<QWidget *>(m_form->FileListBox1)
        : focus == QLatin1String("folders") ? static_cast<QWidget *>(m_form->DirectoryListBox1)
                                            : static_cast<QWidget *>(m_form->DriveComboBox1);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    for (char key : keys) {
        const Qt::Key code = key == 'd' ? Qt::Key_Down : key == 'u' ? Qt::Key_Up : Qt::Key_0;
        QTest::keyClick(target, code, Qt::ControlModifier);
    }
    QCOMPARE(TMediaPlayer::Level(), level);
    // Shown on the bar in place of the percent, described to a screen reader, kept.
    QCOMPARE(m_form->ProgressBar1->note(), PlaybackLevel::text(level));
    QCOMPARE(barDescription(), QStringLiteral("Level %1").arg(PlaybackLevel::text(level)));
    const QByteArray expected = level == 0 && !keys.contains('0') && !keys.contains('d')
        ? QByteArray("[Options]\nEditor=/usr/bin/true\n")
        : QByteArray("[Options]\nEditor=/usr/bin/true\nLevel=") + QByteArray::number(level) + '\n';
    QCOMPARE(m_env->storedSettings(), expected);
    // The keys are the window's: the list's own Ctrl+arrows neither move nor play.
    QCOMPARE(m_form->FileListBox1->ItemIndex(), selected);
    QCOMPARE(m_form->MediaPlayer1->FileName(), path(QStringLiteral("a.wav")));
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));

    // The next start takes it from the file.
    tearDown();
    TMediaPlayer::setLevel(0);
    createEnvironment();
    m_env->storeSettings(expected);
    openMainForm();
    QVERIFY(showMainForm());
    QCOMPARE(TMediaPlayer::Level(), level);
}

void TestAudition::levelNoteGivesWayToPercent()
{
    openWithSettings(QByteArray());
    play(QStringLiteral("a.wav"));
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(m_form->ProgressBar1->note(), QStringLiteral("\u22123 dB"));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->ProgressBar1->note().isEmpty(), 5000);
    // The level stays where it was put, and the description keeps saying it.
    QCOMPARE(TMediaPlayer::Level(), -3);
    QCOMPARE(barDescription(), QStringLiteral("Level \u22123 dB"));
}

void TestAudition::seekKeysMoveByATenth()
{
    openWithSettings(QByteArray());
    play(QStringLiteral("a.wav"), Qt::RightButton);
    m_form->FileListBox1->setFocus();
    const qint64 before = position();
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Right, Qt::ControlModifier);
    QVERIFY2(position() >= before + kFrames / 10 && position() < before + kFrames / 10 + kSlack,
        qPrintable(QString::number(position())));
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Left, Qt::ControlModifier);
    QVERIFY2(position() >= before + kFrames / 10 && position() < before + kFrames / 10 + 2 * kSlack,
        qPrintable(QString::number(position())));
    // The bar follows at once, the mode stays, and the selection did not move.
    QCOMPARE(m_form->ProgressBar1->Percent(), quint8(position() * 100 / kFrames));
    QVERIFY(m_form->MediaPlayer1->Looping());
    QCOMPARE(m_form->FileListBox1->FileName(), path(QStringLiteral("a.wav")));
    // Back past the start stops at the start.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_form->FileListBox1, Qt::Key_Left, Qt::ControlModifier);
    QVERIFY2(position() < kSlack, qPrintable(QString::number(position())));
}

void TestAudition::clickOnBarSeeks()
{
    openWithSettings(QByteArray());
    play(QStringLiteral("a.wav"));
    TRzProgressBar *bar = m_form->ProgressBar1;
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    // The middle of the bar, give or take the frame's pixels.
    const qint64 pixel = kFrames / bar->width() + 1;
    QVERIFY2(position() >= kFrames / 2 - 3 * pixel && position() < kFrames / 2 + 3 * pixel + kSlack,
        qPrintable(QString::number(position())));
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    // A drag follows the mouse.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() / 4, bar->height() / 2),
        bar->mapToGlobal(QPointF(bar->width() / 4, bar->height() / 2)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
    QVERIFY2(position() >= kFrames / 4 - 3 * pixel && position() < kFrames / 4 + 3 * pixel + kSlack,
        qPrintable(QString::number(position())));
}

void TestAudition::nothingPlayingNothingMoves()
{
    openWithSettings(QByteArray());
    TRzProgressBar *bar = m_form->ProgressBar1;
    // Nothing open at all.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(m_form->FileListBox1, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(m_form->MediaPlayer1->isOpen(), false);
    QCOMPARE(bar->Percent(), quint8(0));
    // Stopped by Space: the file is closed, and the bar and the keys leave it so.
    play(QStringLiteral("a.wav"));
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Space);
    QVERIFY(playbackHalted());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(playbackHalted());
}

void TestAudition::markKeys()
{
    openWithSettings(QByteArray());
    play(QStringLiteral("marked.wav"));
    const std::vector<qint64> marks { 1 * kRate, 3 * kRate, 6 * kRate };
    QCOMPARE(m_form->MediaPlayer1->CueFrames(), marks);
    const auto at
        = [this](qint64 mark) { return position() >= mark && position() < mark + kSlack; };
    m_form->FileListBox1->setFocus();
    QTest::keyClick(m_form->FileListBox1, Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY2(at(marks[0]), qPrintable(QString::number(position())));
    QTest::keyClick(m_form->FileListBox1, Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY2(at(marks[1]), qPrintable(QString::number(position())));
    // Right after a mark, the previous one is the mark before it.
    QTest::keyClick(m_form->FileListBox1, Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY2(at(marks[0]), qPrintable(QString::number(position())));
    QTest::keyClick(m_form->FileListBox1, Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY2(position() < kSlack, qPrintable(QString::number(position())));
    // Past the last mark there is no next one: playback goes on where it is.
    m_form->MediaPlayer1->SeekToFrame(8 * kRate);
    QTest::keyClick(m_form->FileListBox1, Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY2(at(8 * kRate), qPrintable(QString::number(position())));
    // Well after a mark, the previous one is that mark.
    QTest::keyClick(m_form->FileListBox1, Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY2(at(marks[2]), qPrintable(QString::number(position())));
}

void TestAudition::waveformFollowsThePlay()
{
    openWithSettings(QByteArray());
    // Big enough that its waveform is still being worked out when the next click comes.
    const QString big = path(QStringLiteral("big.wav"));
    QVERIFY(
        LargeWav::write(big, LargeWav::Container::W64, LargeWav::framesBeyond(qint64(5) << 30, 2),
            2, 48000, { { 0, WavFixture::signal(48000, 2) } }));
    m_form->FileListBox1->rereadFolder();
    TRzProgressBar *bar = m_form->ProgressBar1;

    play(QStringLiteral("marked.wav"));
    // The marks come with the first tick, the waveform as it is worked out.
    QTRY_COMPARE(bar->marks(), (std::vector<double> { 0.1, 0.3, 0.6 }));
    QTRY_VERIFY(!bar->waveform().empty());

    play(QStringLiteral("big.wav"));
    QVERIFY(bar->marks().empty());
    QTRY_VERIFY(OpenDescriptors::holds(big));
    // Stopped at once: the play and the waveform let go of the file.
    QTest::keyClick(m_form->FileListBox1, Qt::Key_Space);
    QVERIFY(bar->waveform().empty());
    QTRY_VERIFY(!OpenDescriptors::holds(big));

    // And a click on another file drops it as soon.
    play(QStringLiteral("big.wav"));
    QTRY_VERIFY(!bar->waveform().empty());
    play(QStringLiteral("a.wav"));
    QTRY_VERIFY(!OpenDescriptors::holds(big));
    QTRY_VERIFY(!bar->waveform().empty());
}

QTEST_MAIN(TestAudition)
#include "tst_audition.moc"

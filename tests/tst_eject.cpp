// SPDX-License-Identifier: GPL-3.0-or-later
// A volume the window shows, or has shown, can be unmounted: nothing the program keeps
// (the lists, their watch on the folder, the current folder, the location dialog) holds it
// busy, so the desktop can eject a card while the program runs. The lists then go home.
#include "app/mainform/MainForm.h"
#include "commands/Copyform.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/Application.h"
#include "platform/forms/BitBtn.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/OpenDescriptors.h"
#include "support/ScratchMount.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <sndfile.h>

#include <cstring>
#include <memory>

namespace {

constexpr qint64 kScratchBytes = 1024 * 1024;
constexpr int kFollowMs = 3000; // the mount table is followed within a second

} // namespace

class TestEject : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void unmountsAfterUse_data();
    void unmountsAfterUse();

private:
    QString m_whyNoMounts; // empty when the test may mount
    QByteArray m_oldHome;
    QString m_home;
    std::unique_ptr<ScratchMount> m_stick;
};

void TestEject::initTestCase()
{
    // The first mount moves this process into a mount namespace of its own; a mount table
    // watched before that would be the one left behind.
    TestEnvironment probeEnv;
    const ScratchMount probe(probeEnv.createFolder(QStringLiteral("probe")), kScratchBytes);
    if (!probe.isMounted())
        m_whyNoMounts = probe.whyNot();
}

void TestEject::init()
{
    if (!m_whyNoMounts.isEmpty())
        QSKIP(qPrintable(m_whyNoMounts));
    createEnvironment();
    m_home = m_env->createFolder(QStringLiteral("home"));
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home));
    m_stick = std::make_unique<ScratchMount>(
        m_env->createFolder(QStringLiteral("stick")), kScratchBytes);
    QVERIFY2(m_stick->isMounted(), qPrintable(m_stick->whyNot()));
    m_env->createFolder(QStringLiteral("stick/songs"));
    // A fifth of a second: played to its end while the test waits.
    QVERIFY(!WavFixture::writeSignal(m_stick->path() + QStringLiteral("/songs/a.wav"),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 8820)
                 .isEmpty());
}

void TestEject::cleanup()
{
    tearDown();
    m_stick.reset();
    qputenv("HOME", m_oldHome);
}

void TestEject::unmountsAfterUse_data()
{
    QTest::addColumn<bool>("startedInside");
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("locationDialog");

    // clang-format off
    QTest::newRow("folder shown")                          << false << false << false;
    QTest::newRow("program started inside the volume")     << true  << false << false;
    QTest::newRow("location dialog opened and cancelled")  << false << false << true;
    QTest::newRow("file played to its end")                << false << true  << false;
    QTest::newRow("all of these")                          << true  << true  << true;
    // clang-format on
}

void TestEject::unmountsAfterUse()
{
    QFETCH(bool, startedInside);
    QFETCH(bool, play);
    QFETCH(bool, locationDialog);
    const QString songs = m_stick->path() + QStringLiteral("/songs");
    if (startedInside)
        QVERIFY(QDir::setCurrent(songs));
    m_form = std::make_unique<TMainForm>();
    TApplication::setMainForm(m_form.get());
    QVERIFY(showMainForm());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->DriveComboBox1->findData(m_stick->path()) >= 0, kFollowMs);
    if (!startedInside)
        m_form->DirectoryListBox1->setDirectory(songs);
    QCOMPARE(m_form->FileListBox1->Directory(), songs);
    QCOMPARE(m_form->FileListBox1->Count(), 1);

    if (play) {
        QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
        QTest::mouseClick(m_form->FileListBox1->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
        QVERIFY(notices.wait(5000));
        runNoticeHandler();
        // The decoder thread closes the file at the moment the end is told, not before it:
        // a user takes longer than that to eject.
        QTRY_VERIFY_WITH_TIMEOUT(
            !OpenDescriptors::holds(songs + QStringLiteral("/a.wav")), kFollowMs);
    }
    if (locationDialog) {
        m_form->FileListBox1->setItemIndex(0);
        ModalAnswerer answerer;
        answerer.answer([](QWidget *modal) { qobject_cast<TMoveForm *>(modal)->BitBtn2->click(); });
        runCommand(QStringLiteral("SBMove"));
        QVERIFY(answerer.waitAllAnswered());
    }

    const int refusal = m_stick->unmount();
    QVERIFY2(refusal == 0, std::strerror(refusal));

    QTRY_COMPARE_WITH_TIMEOUT(m_form->DirectoryListBox1->Directory(), m_home, kFollowMs);
    QCOMPARE(m_form->FileListBox1->Directory(), m_home);
}

QTEST_MAIN(TestEject)
#include "tst_eject.moc"

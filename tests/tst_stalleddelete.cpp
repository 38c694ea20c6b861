// SPDX-License-Identifier: GPL-3.0-or-later
// Delete on a share that stops answering (tests/stallfs, whose removals and renames wait
// until the test lets them go): the move to the Trash or the removal waits on the transfer
// thread, the window goes on, and the progress window comes up as for a long copy. Once
// the share answers, the file is gone as asked, and Ctrl+Z can still put it back.
#include "app/mainform/MainForm.h"
#include "commands/ProgressForm.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/Application.h"
#include "platform/forms/BitBtn.h"
#include "support/FileContents.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/StallingMount.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

// No read of these short files comes near it: only the changes stall.
constexpr qint64 kNoReadStalls = qint64(1) << 40;

} // namespace

class TestStalledDelete : public MainFormFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void windowGoesOnWhileTheShareWaits_data();
    void windowGoesOnWhileTheShareWaits();

private:
    std::unique_ptr<QTemporaryDir> m_source; // what the share shows
    std::unique_ptr<StallingMount> m_mount;
};

void TestStalledDelete::init()
{
    createEnvironment();
    m_source = std::make_unique<QTemporaryDir>();
}

void TestStalledDelete::cleanup()
{
    // The window first, then the share is let go and unmounted.
    m_form.reset();
    m_mount.reset();
    tearDown();
    m_source.reset();
}

void TestStalledDelete::windowGoesOnWhileTheShareWaits_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<bool>("cancel"); // Cancel pressed in the progress window meanwhile
    // clang-format off
    QTest::newRow("Delete")                         << "SBDelete"             << true  << false;
    QTest::newRow("Shift+Delete")                   << "DeletePermanentlyKey" << false << false;
    QTest::newRow("Delete, Cancel while it waits")  << "SBDelete"             << true  << true;
    // clang-format on
}

void TestStalledDelete::windowGoesOnWhileTheShareWaits()
{
    QFETCH(QString, command);
    QFETCH(bool, toTrash);
    QFETCH(bool, cancel);
    QVERIFY(m_source->isValid());
    for (int i = 0; i < 3; ++i) {
        QFile file(m_source->filePath(fileName(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(WavFixture::shortWavBytes());
    }
    // The share's own Trash, since the home Trash is on another file system. It is there
    // beforehand, and the share is shown in a folder of the case's own: the folder lists
    // read the listed folder again when it or the folder above changes, and that reading,
    // on the window's thread, would wait for the share as much as the change does.
    const QString trash = QStringLiteral(".Trash-%1").arg(::getuid());
    QVERIFY(QDir(m_source->path()).mkpath(trash + QStringLiteral("/files")));
    QVERIFY(QDir(m_source->path()).mkpath(trash + QStringLiteral("/info")));
    QVERIFY(QFile::setPermissions(m_source->filePath(trash),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString share = m_env->createFolder(QStringLiteral("share"));
    m_mount = std::make_unique<StallingMount>(
        m_source->path(), share, kNoReadStalls, StallingMount::ReadsAndChanges);
    if (!m_mount->isMounted())
        QSKIP(qPrintable(m_mount->whyNot()));
    // Opened in the share itself, so that no change seen before is still to be read.
    QDir::setCurrent(share);
    m_form = std::make_unique<TMainForm>();
    TApplication::setMainForm(m_form.get());
    QVERIFY(showMainForm());
    QCOMPARE(m_form->DirectoryListBox1->Directory(), share);
    QCOMPARE(m_form->FileListBox1->Count(), 3);
    m_form->FileListBox1->setItemIndex(1);

    bool blockedMeanwhile = false;
    QString shownName;
    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("&Yes"));
    answerer.answerProgress([&](QWidget *modal) {
        // The window is up, so its thread runs, while the share still holds the change.
        blockedMeanwhile = m_mount->changeBlocked();
        if (auto *progress = qobject_cast<TProgressForm *>(modal)) {
            shownName = progress->Label1->text();
            if (cancel)
                progress->BitBtn1->click();
        }
        m_mount->release();
    });
    // Only the progress window's answer lets the share go on, so the command returns once
    // every answer is used; a window that waited for the share itself returns only when
    // the share gives up waiting, with no progress window having come up.
    runCommand(command);
    QVERIFY2(answerer.pending() == 0, "no progress window came up while the share waited");

    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).className, QStringLiteral("TProgressForm"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Delete"));
    QCOMPARE(shownName, fileName(1));
    QVERIFY(blockedMeanwhile);
    // A removal the system was already making is not called back by Cancel.
    const QString original = m_source->filePath(fileName(1));
    const QString inTrash = m_source->filePath(trash + QStringLiteral("/files/") + fileName(1));
    QVERIFY(!QFileInfo::exists(original));
    QCOMPARE(QFileInfo::exists(inTrash), toTrash);
    QCOMPARE(m_form->FileListBox1->Count(), 2);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
    if (!toTrash)
        return;

    runCommand(QStringLiteral("UndoDeleteKey"));
    QCOMPARE(contents(original), WavFixture::shortWavBytes());
    QCOMPARE(m_form->FileListBox1->Count(), 3);
}

QTEST_MAIN(TestStalledDelete)
#include "tst_stalleddelete.moc"

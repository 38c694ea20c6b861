// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's lists follow what other programs do in the folder they show: files
// written, renamed and deleted, folders made and removed, the folder itself going away.
// Whatever the user had selected or scrolled to stays, nothing plays by itself, and no
// re-read runs under an open dialog or a held mouse button.
#include "app/mainform/MainForm.h"
#include "commands/Copyform.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/browsers/FolderListDelegate.h"
#include "platform/browsers/FolderWatch.h"
#include "platform/files/FolderPath.h"
#include "platform/names/NativeName.h"
#include "support/FileCommandAnswers.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/WavFixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Well beyond the half second the lists take, for a machine under load.
constexpr int kFollowMs = 2000;

enum class Change { Write, Rename, RenameAway, Delete, WriteOther };

bool rename(const QString &from, const QString &to)
{
    return ::rename(NativeName::toNative(from).constData(), NativeName::toNative(to).constData())
        == 0;
}

} // namespace

class TestFolderWatch : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void filesFollow_data();
    void filesFollow();
    void followsFolderWithForeignBytes();
    void selectionAndTopSurvive();
    void goneSelectionSelectsNothing();
    void subFoldersFollow_data();
    void subFoldersFollow();
    void shownFolderGoneOpensParent_data();
    void shownFolderGoneOpensParent();
    void heldWhileBusy_data();
    void heldWhileBusy();
    void burstReadOnce();
    void deleteCommandKeepsItsSelection();
    void rereadLeavesTheCurrentFolderAlone();
    void followsPastTheKernelLimit_data();
    void followsPastTheKernelLimit();
    void followsPastTheKernelLimitInside();

private:
    /// Makes @p folder (inside the scratch folder) hold @p count files fileName(0), …, and
    /// opens it in the window. A folder of its own keeps the scratch folder's parent, which
    /// other programs use, out of what the window watches.
    void showFolder(const QString &folder, int count);
    /// @p name in the shown folder.
    QString shown(const QString &name) const;
    /// The file list's names, in order.
    QStringList listed() const;
    /// The folder list's lines, as shown.
    QStringList folderLines() const;
    void writeFile(const QString &name, const QByteArray &bytes = WavFixture::shortWavBytes());

    QString m_shown;
};

void TestFolderWatch::init()
{
    createEnvironment();
    openMainForm();
    QVERIFY(showMainForm());
}

void TestFolderWatch::cleanup()
{
    tearDown();
}

void TestFolderWatch::showFolder(const QString &folder, int count)
{
    m_shown = m_env->path() + u'/' + folder;
    // Made here rather than through Qt, which cannot spell every name.
    QVERIFY(::mkdir(NativeName::toNative(m_shown).constData(), 0700) == 0 || errno == EEXIST);
    for (int i = 0; i < count; ++i)
        writeFile(fileName(i));
    m_form->DirectoryListBox1->setDirectory(m_shown);
    QCOMPARE(m_form->FileListBox1->Count(), count);
}

QString TestFolderWatch::shown(const QString &name) const
{
    return m_shown + u'/' + name;
}

QStringList TestFolderWatch::listed() const
{
    QStringList names;
    for (int i = 0; i < m_form->FileListBox1->Count(); ++i)
        names.append(m_form->FileListBox1->Item(i));
    return names;
}

QStringList TestFolderWatch::folderLines() const
{
    QStringList lines;
    const TDirectoryListBox *list = m_form->DirectoryListBox1;
    for (int row = 0; row < list->count(); ++row)
        lines.append(list->item(row)->text());
    return lines;
}

void TestFolderWatch::writeFile(const QString &name, const QByteArray &bytes)
{
    FILE *file = std::fopen(NativeName::toNative(shown(name)).constData(), "wb");
    QVERIFY(file);
    QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file), size_t(bytes.size()));
    QCOMPARE(std::fclose(file), 0);
}

void TestFolderWatch::filesFollow_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");
    const QString a = fileName(0), b = fileName(1);
    QTest::newRow("written") << Change::Write << QStringList { a, b, QStringLiteral("new.wav") };
    QTest::newRow("renamed") << Change::Rename << QStringList { QStringLiteral("a.wav"), b };
    QTest::newRow("renamed to another kind") << Change::RenameAway << QStringList { b };
    QTest::newRow("deleted") << Change::Delete << QStringList { b };
    QTest::newRow("other kind written") << Change::WriteOther << QStringList { a, b };
}

void TestFolderWatch::filesFollow()
{
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    showFolder(QStringLiteral("shown"), 2);
    QSignalSpy refreshed(m_form->DirectoryListBox1, &TDirectoryListBox::refreshed);

    switch (change) {
    case Change::Write:
        writeFile(QStringLiteral("new.wav"));
        break;
    case Change::Rename:
        QVERIFY(rename(shown(fileName(0)), shown(QStringLiteral("a.wav"))));
        break;
    case Change::RenameAway:
        QVERIFY(rename(shown(fileName(0)), shown(QStringLiteral("f00.txt"))));
        break;
    case Change::Delete:
        QCOMPARE(::unlink(NativeName::toNative(shown(fileName(0))).constData()), 0);
        break;
    case Change::WriteOther:
        writeFile(QStringLiteral("notes.txt"), "text");
        break;
    }

    QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() > 0, kFollowMs);
    QTRY_COMPARE_WITH_TIMEOUT(listed(), expected, kFollowMs);
    // A re-read is a re-read: the process stands in the listed folder.
    QCOMPARE(FolderPath::current(), m_shown);
}

void TestFolderWatch::followsFolderWithForeignBytes()
{
    // Qt's watcher takes paths as UTF-8: a folder whose name is not must still be watched.
    const QString folder = NativeName::fromNative(QByteArray("caf\xe9"));
    QVERIFY(NativeName::hasForeignBytes(folder));
    showFolder(folder, 1);
    // Qt cannot remove what it cannot spell, so the case clears its folder itself.
    const auto removeFolder = qScopeGuard([this] {
        for (const QString &name : { fileName(0), QStringLiteral("new.wav") })
            ::unlink(NativeName::toNative(shown(name)).constData());
        ::rmdir(NativeName::toNative(m_shown).constData());
    });

    writeFile(QStringLiteral("new.wav"));

    QTRY_COMPARE_WITH_TIMEOUT(
        listed(), (QStringList { fileName(0), QStringLiteral("new.wav") }), kFollowMs);
}

void TestFolderWatch::selectionAndTopSurvive()
{
    showFolder(QStringLiteral("shown"), 60);
    TFileListBox *list = m_form->FileListBox1;
    list->setItemIndex(30);
    list->setTopIndex(25);
    QCOMPARE(list->TopIndex(), 25);
    QSignalSpy clicks(list, &TFileListBox::Click);

    // Sorts first, so every row moves down by one: the kept file is found by name.
    writeFile(QStringLiteral("a new one.wav"));

    QTRY_COMPARE_WITH_TIMEOUT(list->Count(), 61, kFollowMs);
    QCOMPARE(list->Item(list->ItemIndex()), fileName(30));
    QCOMPARE(list->TopIndex(), 25);
    QCOMPARE(clicks.count(), 0);
}

void TestFolderWatch::goneSelectionSelectsNothing()
{
    showFolder(QStringLiteral("shown"), 3);
    writeFile(QStringLiteral("long.wav"), WavFixture::pcm16Bytes(44100 * 20));
    QTRY_COMPARE_WITH_TIMEOUT(m_form->FileListBox1->Count(), 4, kFollowMs);
    TFileListBox *list = m_form->FileListBox1;
    list->setItemIndex(3);
    QCOMPARE(list->Item(3), QStringLiteral("long.wav"));
    m_form->FileListBox1Click(list);
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    QSignalSpy clicks(list, &TFileListBox::Click);

    QCOMPARE(::unlink(NativeName::toNative(shown(QStringLiteral("long.wav"))).constData()), 0);

    QTRY_COMPARE_WITH_TIMEOUT(list->Count(), 3, kFollowMs);
    QCOMPARE(list->ItemIndex(), -1);
    QCOMPARE(clicks.count(), 0);
    // The player still holds the file it opened, and the removal took nothing from it.
    QCOMPARE(m_form->MediaPlayer1->FileName(), shown(QStringLiteral("long.wav")));
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
}

void TestFolderWatch::subFoldersFollow_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("made") << Change::Write << QStringList { QStringLiteral("inner"), QStringLiteral("new") };
    QTest::newRow("renamed") << Change::Rename << QStringList { QStringLiteral("other") };
    QTest::newRow("removed") << Change::Delete << QStringList {};
    // clang-format on
}

void TestFolderWatch::subFoldersFollow()
{
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    m_env->createFolder(QStringLiteral("shown/inner"));
    showFolder(QStringLiteral("shown"), 0);
    TDirectoryListBox *folders = m_form->DirectoryListBox1;
    const QStringList above = folderLines().mid(0, folders->currentRow() + 1);
    QCOMPARE(folderLines(), above + QStringList { QStringLiteral("inner") });

    switch (change) {
    case Change::Write:
        QVERIFY(!m_env->createFolder(QStringLiteral("shown/new")).isEmpty());
        break;
    case Change::Rename:
        QVERIFY(rename(shown(QStringLiteral("inner")), shown(QStringLiteral("other"))));
        break;
    default:
        QCOMPARE(::rmdir(NativeName::toNative(shown(QStringLiteral("inner"))).constData()), 0);
        break;
    }

    QTRY_COMPARE_WITH_TIMEOUT(folderLines(), above + expected, kFollowMs);
    QCOMPARE(folders->Directory(), m_shown);
    QCOMPARE(folders->currentItem()->data(FolderListDelegate::PathRole).toString(), m_shown);
}

void TestFolderWatch::shownFolderGoneOpensParent_data()
{
    QTest::addColumn<bool>("renamed");
    QTest::newRow("removed") << false;
    QTest::newRow("renamed") << true;
}

void TestFolderWatch::shownFolderGoneOpensParent()
{
    QFETCH(bool, renamed);
    m_env->createFile(QStringLiteral("outer/kept.wav"), WavFixture::shortWavBytes());
    showFolder(QStringLiteral("outer/shown"), 0);
    // Another program took the folder away: not the user's doing, so no message for it.
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Escape);

    if (renamed)
        QVERIFY(rename(m_shown, m_env->path() + QStringLiteral("/outer/elsewhere")));
    else
        QCOMPARE(::rmdir(NativeName::toNative(m_shown).constData()), 0);

    const QString outer = m_env->path() + QStringLiteral("/outer");
    QTRY_COMPARE_WITH_TIMEOUT(m_form->DirectoryListBox1->Directory(), outer, kFollowMs);
    QCOMPARE(m_form->FileListBox1->Directory(), outer);
    QCOMPARE(listed(), QStringList { QStringLiteral("kept.wav") });
    QCOMPARE(FolderPath::current(), outer);
    QCOMPARE(answerer.pending(), 1);
}

void TestFolderWatch::heldWhileBusy_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("dialog open") << true;
    QTest::newRow("mouse button held") << false;
}

void TestFolderWatch::heldWhileBusy()
{
    QFETCH(bool, dialog);
    showFolder(QStringLiteral("shown"), 2);
    auto *watch = m_form->DirectoryListBox1->findChild<FolderWatch *>();
    QVERIFY(watch);
    QSignalSpy held(watch, &FolderWatch::held);
    QSignalSpy refreshed(m_form->DirectoryListBox1, &TDirectoryListBox::refreshed);
    QWidget *viewport = m_form->FileListBox1->viewport();
    // Below the two rows: a press there selects nothing and plays nothing.
    const QPoint empty(5, viewport->height() - 5);
    QDialog modal(m_form.get());
    if (dialog) {
        modal.setModal(true);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
    } else {
        QTest::mousePress(viewport, Qt::LeftButton, {}, empty);
    }

    writeFile(QStringLiteral("new.wav"));

    QTRY_VERIFY_WITH_TIMEOUT(held.count() > 0, kFollowMs);
    QCOMPARE(refreshed.count(), 0);
    QCOMPARE(m_form->FileListBox1->Count(), 2);

    if (dialog)
        modal.reject();
    else
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, empty);

    QTRY_COMPARE_WITH_TIMEOUT(m_form->FileListBox1->Count(), 3, kFollowMs);
    QCOMPARE(refreshed.count(), 1);
}

void TestFolderWatch::burstReadOnce()
{
    showFolder(QStringLiteral("shown"), 0);
    QSignalSpy refreshed(m_form->DirectoryListBox1, &TDirectoryListBox::refreshed);

    // Each file's news is taken in on its own, as it would be from a program writing them
    // one by one while the window runs.
    constexpr int kFiles = 200;
    for (int i = 0; i < kFiles; ++i) {
        writeFile(QStringLiteral("burst%1.wav").arg(i, 3, 10, QLatin1Char('0')));
        QCoreApplication::processEvents();
    }

    QTRY_COMPARE_WITH_TIMEOUT(m_form->FileListBox1->Count(), kFiles, kFollowMs);
    QVERIFY2(refreshed.count() < kFiles / 20, qPrintable(QString::number(refreshed.count())));
}

void TestFolderWatch::deleteCommandKeepsItsSelection()
{
    // The command reads the folder again itself and selects the file that followed the
    // deleted one; the watch's re-read after it must leave that be and play nothing.
    showFolder(QStringLiteral("shown"), 5);
    TFileListBox *list = m_form->FileListBox1;
    list->setItemIndex(2);
    QSignalSpy refreshed(m_form->DirectoryListBox1, &TDirectoryListBox::refreshed);
    QSignalSpy clicks(list, &TFileListBox::Click);
    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("&Yes"));

    runCommand(QStringLiteral("SBDelete"));
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(list->Item(list->ItemIndex()), fileName(3));

    QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() > 0, kFollowMs);
    QCOMPARE(list->Count(), 4);
    QCOMPARE(list->Item(list->ItemIndex()), fileName(3));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(playbackHalted());
}

// A folder chosen in the Copy dialog stays the current one, so the next location dialog
// opens there, however often another program touches the folder the window shows.
void TestFolderWatch::rereadLeavesTheCurrentFolderAlone()
{
    showFolder(QStringLiteral("shown"), 2);
    const QString chosen = m_env->createFolder(QStringLiteral("chosen"));
    m_form->FileListBox1->setItemIndex(0);
    QSignalSpy rereads(m_form->DirectoryListBox1, &TDirectoryListBox::refreshed);
    ModalAnswerer answerer;
    answerer.answer(chooseFolder(chosen));
    runCommand(QStringLiteral("SBCopy"));
    QVERIFY(answerer.waitAllAnswered());
    QTRY_VERIFY(QFile::exists(chosen + u'/' + fileName(0)));
    QCOMPARE(FolderPath::current(), chosen);

    writeFile(QStringLiteral("note.txt"), "remember");
    QTRY_VERIFY_WITH_TIMEOUT(!rereads.isEmpty(), kFollowMs);

    QCOMPARE(FolderPath::current(), chosen);
    TMoveForm next(m_form.get());
    QCOMPARE(next.DirectoryListBox1->Directory(), chosen);
}

void TestFolderWatch::followsPastTheKernelLimit_data()
{
    QTest::addColumn<QString>("limit");

    QTest::newRow("no watch left") << "max_inotify_watches";
    QTest::newRow("no notice instance left") << "max_inotify_instances";
}

// The kernel's limits are lowered for real, in a user namespace of a child process: the
// limits of /proc/sys/user belong to the namespace, and its root may set them.
void TestFolderWatch::followsPastTheKernelLimit()
{
    QFETCH(QString, limit);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TUNEWREN_INOTIFY_LIMITED"), limit);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
        { QStringLiteral("-U"), QStringLiteral("-r"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("echo 0 > /proc/sys/user/$1 || exit 77; exec \"$2\" \"$3\""),
            QStringLiteral("sh"), limit, QCoreApplication::applicationFilePath(),
            QStringLiteral("followsPastTheKernelLimitInside") });
    if (!child.waitForStarted())
        QSKIP("unshare cannot be run here");
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    if (child.exitCode() == 77 || output.contains("unshare failed"))
        QSKIP(qPrintable("no user namespace of our own: " + QString::fromLocal8Bit(output)));
    QVERIFY2(child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestFolderWatch::followsPastTheKernelLimitInside()"),
        output.constData());
}

void TestFolderWatch::followsPastTheKernelLimitInside()
{
    if (qEnvironmentVariableIsEmpty("TUNEWREN_INOTIFY_LIMITED"))
        QSKIP("runs in the child process of followsPastTheKernelLimit");
    showFolder(QStringLiteral("unwatchable"), 2);
    auto *watch = m_form->DirectoryListBox1->findChild<FolderWatch *>();
    QVERIFY(watch);
    QVERIFY2(watch->polled().contains(m_shown), qPrintable(watch->polled().join(u',')));

    writeFile(QStringLiteral("new.wav"));
    QTRY_VERIFY_WITH_TIMEOUT(listed().contains(QStringLiteral("new.wav")), 5 * kFollowMs);
    QVERIFY(QFile::remove(shown(fileName(0))));
    QTRY_VERIFY_WITH_TIMEOUT(!listed().contains(fileName(0)), 5 * kFollowMs);
}

QTEST_MAIN(TestFolderWatch)
#include "tst_folderwatch.moc"

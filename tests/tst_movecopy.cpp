// SPDX-License-Identifier: GPL-3.0-or-later
// Move and Copy as the user runs them from the main window: the location dialog, the
// destination it gives, moves that never replace, moves to another volume, the block copy
// and its refusals, and playback halted before the dialog.
#include "app/mainform/MainForm.h"
#include "commands/Copyform.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzPanel.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/controls/SpeedButton.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/Timer.h"
#include "support/DroppedFileRights.h"
#include "support/FileCommandAnswers.h"
#include "support/FileContents.h"
#include "support/FileSizeCap.h"
#include "support/MainFormFixture.h"
#include "support/ModalActions.h"
#include "support/ModalAnswerer.h"
#include "support/Placement.h"
#include "support/ScratchMount.h"
#include "support/TabStops.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

class TestMoveCopy : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nothingSelected_data();
    void nothingSelected();

    void moveToFolder_data();
    void moveToFolder();
    void moveCancelled_data();
    void moveCancelled();
    void moveRefused_data();
    void moveRefused();
    void moveStaysInOwnFolder_data();
    void moveStaysInOwnFolder();
    void enterAndDoubleClickInFolderList_data();
    void enterAndDoubleClickInFolderList();

    void copyToFolder_data();
    void copyToFolder();
    void copyAsksBeforeReplacing_data();
    void copyAsksBeforeReplacing();
    void copyOntoItself_data();
    void copyOntoItself();
    void specialFilesRefused_data();
    void specialFilesRefused();
    void copyRefused_data();
    void copyRefused();
    void playbackHaltedBeforeDialog_data();
    void playbackHaltedBeforeDialog();

    void locationDialogLayout_data();
    void locationDialogLayout();
    void locationDialogLook();

private:
    /// Write-protects @p folder and gives up root's rights into @p rights, so that this
    /// thread meets the protection as a user does; false where the bits still do not apply.
    bool protect(const QString &folder, std::unique_ptr<DroppedFileRights> &rights) const;
};

void TestMoveCopy::init()
{
    createEnvironment();
    openMainForm();
    QVERIFY(showMainForm());
}

void TestMoveCopy::cleanup()
{
    tearDown();
}

bool TestMoveCopy::protect(const QString &folder, std::unique_ptr<DroppedFileRights> &rights) const
{
    // "nobody" must reach the folder; a protected probe folder tells whether the bits hold.
    ::chmod(QFile::encodeName(m_env->path()), 0777);
    ::chmod(QFile::encodeName(m_env->createFolder(QStringLiteral("probe"))), 0555);
    ::chmod(QFile::encodeName(folder), 0555);
    rights = std::make_unique<DroppedFileRights>();
    const QByteArray probe = QFile::encodeName(path(QStringLiteral("probe/x")));
    const int fd = ::open(probe.constData(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

void TestMoveCopy::nothingSelected_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("Move button")    << "SBMove" << "Nothing to move!";
    QTest::newRow("Move menu item") << "Move1"  << "Nothing to move!";
    QTest::newRow("Copy button")    << "SBCopy" << "Nothing to copy!";
    QTest::newRow("Copy menu item") << "Copy1"  << "Nothing to copy!";
    // clang-format on
}

// Without a file the commands only say so, and a sound that plays goes on playing.
void TestMoveCopy::nothingSelected()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    showFiles(3, 1);
    m_form->FileListBox1Click(m_form->FileListBox1);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    m_form->FileListBox1->setItemIndex(-1);
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return);
    runCommand(command);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Information"));
    QCOMPARE(answerer.seen().at(0).text, text);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QVERIFY(m_form->Timer1->Enabled());
}

void TestMoveCopy::moveToFolder_data()
{
    QTest::addColumn<bool>("otherVolume");
    QTest::newRow("another folder") << false;
    QTest::newRow("a folder on another volume") << true;
}

// The file leaves the list, which is read again at the old scroll position with nothing
// selected.
void TestMoveCopy::moveToFolder()
{
    QFETCH(bool, otherVolume);
    showFiles(30, 12, 7);
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    std::unique_ptr<ScratchMount> mount;
    if (otherVolume) {
        mount = std::make_unique<ScratchMount>(destination, 1024 * 1024);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
    }
    const QByteArray bytes = contents(path(fileName(12)));
    ModalAnswerer answerer;
    answerer.answer(chooseFolder(destination));
    m_form->SBMove->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Move"));
    QVERIFY(!QFileInfo::exists(path(fileName(12))));
    QCOMPARE(entries(destination), QStringList { fileName(12) });
    QVERIFY(contents(destination + u'/' + fileName(12)) == bytes);
    QCOMPARE(m_form->FileListBox1->Count(), 29);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), -1);
    QCOMPARE(m_form->FileListBox1->TopIndex(), 7);
    QCOMPARE(FolderPath::current(), m_env->path());
}

void TestMoveCopy::moveCancelled_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close box";
}

// Even after a folder was entered in the dialog, nothing moves; the list is still read
// again, from its own folder, and keeps its scroll position.
void TestMoveCopy::moveCancelled()
{
    QFETCH(QString, answer);
    showFiles(30, 12, 7);
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        auto *form = qobject_cast<TMoveForm *>(modal);
        form->DirectoryListBox1->setDirectory(destination);
        if (answer == QLatin1String("Cancel"))
            form->BitBtn2->click();
        else if (answer == QLatin1String("Esc"))
            QTest::keyClick(form->DirectoryListBox1, Qt::Key_Escape);
        else
            form->close();
    });
    m_form->Move1->trigger();
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(QFileInfo::exists(path(fileName(12))));
    QVERIFY(entries(destination).isEmpty());
    QCOMPARE(m_form->FileListBox1->Count(), 30);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), -1);
    QCOMPARE(m_form->FileListBox1->TopIndex(), 7);
    QCOMPARE(FolderPath::current(), m_env->path());
}

void TestMoveCopy::moveRefused_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("same name there") << "same name";
    QTest::newRow("folder protected") << "protected";
    QTest::newRow("other volume fills up") << "full";
    QTest::newRow("file vanished meanwhile") << "vanished";
}

// Nothing is replaced, nothing is left half-way: the file stays where it was, whole.
void TestMoveCopy::moveRefused()
{
    QFETCH(QString, cause);
    showFiles(3, 1);
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    std::unique_ptr<ScratchMount> mount;
    if (cause == QLatin1String("same name")) {
        m_env->createFile(QStringLiteral("dest/") + fileName(1), "other");
    } else if (cause == QLatin1String("full")) {
        m_env->createFile(fileName(1), pattern(256 * 1024));
        mount = std::make_unique<ScratchMount>(destination, 64 * 1024);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
    }
    const QByteArray bytes = contents(path(fileName(1)));
    std::unique_ptr<DroppedFileRights> rights;
    if (cause == QLatin1String("protected")) {
        if (!protect(destination, rights))
            QSKIP("permission bits do not apply to this process");
    }
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        if (cause == QLatin1String("vanished"))
            QFile::remove(path(fileName(1)));
        chooseFolder(destination)(modal);
    });
    answerer.answerKey(Qt::Key_Return);
    m_form->SBMove->click();
    QVERIFY(answerer.waitAllAnswered());
    rights.reset();
    QCOMPARE(answerer.seen().size(), 2);
    // A file gone meanwhile is no refusal: the user is told what happened to it.
    QCOMPARE(answerer.seen().at(1).title,
        cause == QLatin1String("vanished") ? QStringLiteral("Information")
                                           : QStringLiteral("Error"));
    QCOMPARE(answerer.seen().at(1).text,
        cause == QLatin1String("vanished") ? fileName(1)
                + QStringLiteral(" was changed by another program while you were deciding; it "
                                 "was not moved.")
                                           : QStringLiteral("Couldn't move file!"));
    if (cause != QLatin1String("vanished"))
        QVERIFY(contents(path(fileName(1))) == bytes);
    if (cause == QLatin1String("same name"))
        QCOMPARE(contents(destination + u'/' + fileName(1)), QByteArray("other"));
    else
        QVERIFY(entries(destination).isEmpty());
    QCOMPARE(m_form->FileListBox1->Count(), cause == QLatin1String("vanished") ? 2 : 3);
}

void TestMoveCopy::moveStaysInOwnFolder_data()
{
    QTest::addColumn<bool>("highlightSubfolder");
    QTest::newRow("OK at once") << false;
    QTest::newRow("sub-folder only highlighted") << true;
}

// The destination is the folder opened in the list, never one only highlighted there; the
// file's own folder counts as done.
void TestMoveCopy::moveStaysInOwnFolder()
{
    QFETCH(bool, highlightSubfolder);
    showFiles(3, 1);
    const QString sub = m_env->createFolder(QStringLiteral("dest"));
    m_form->DirectoryListBox1->setDirectory(m_env->path()); // shows the new sub-folder
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        auto *form = qobject_cast<TMoveForm *>(modal);
        if (highlightSubfolder) {
            const auto lines
                = form->DirectoryListBox1->findItems(QStringLiteral("dest"), Qt::MatchExactly);
            if (!lines.isEmpty())
                form->DirectoryListBox1->setCurrentItem(lines.first());
        }
        form->BitBtn1->click();
    });
    m_form->SBMove->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(QFileInfo::exists(path(fileName(1))));
    QVERIFY(entries(sub).isEmpty());
}

void TestMoveCopy::enterAndDoubleClickInFolderList_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("landsIn");
    // Enter on the folder list answers the dialog and opens nothing.
    // clang-format off
    QTest::newRow("Enter on the folder list")    << "Enter"        << "dest";
    QTest::newRow("double click opens a folder") << "double click" << "dest/deeper";
    // clang-format on
}

void TestMoveCopy::enterAndDoubleClickInFolderList()
{
    QFETCH(QString, gesture);
    QFETCH(QString, landsIn);
    showFiles(3, 1);
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    m_env->createFolder(QStringLiteral("dest/deeper"));
    QString opened;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        auto *form = qobject_cast<TMoveForm *>(modal);
        TDirectoryListBox *list = form->DirectoryListBox1;
        list->setDirectory(destination);
        const auto lines = list->findItems(QStringLiteral("deeper"), Qt::MatchExactly);
        if (lines.isEmpty())
            return form->BitBtn2->click();
        list->setCurrentItem(lines.first());
        if (gesture == QLatin1String("Enter")) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            return;
        }
        // A double click as the system delivers it: press, release, double-click press, release.
        const QPoint line = list->visualItemRect(lines.first()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, line);
        opened = list->Directory();
        form->BitBtn1->click();
    });
    m_form->SBMove->click();
    QVERIFY(answerer.waitAllAnswered());
    if (gesture != QLatin1String("Enter"))
        QCOMPARE(opened, path(QStringLiteral("dest/deeper")));
    QVERIFY(!QFileInfo::exists(path(fileName(1))));
    QVERIFY(QFileInfo::exists(path(landsIn + u'/' + fileName(1))));
}

void TestMoveCopy::copyToFolder_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("overExistingFile");
    QTest::newRow("empty") << qint64(0) << false;
    QTest::newRow("one byte short of a block") << qint64(2047) << false;
    QTest::newRow("one block") << qint64(2048) << false;
    QTest::newRow("one byte over a block") << qint64(2049) << false;
    QTest::newRow("a few megabytes") << qint64(3 * 1024 * 1024 + 5) << false;
    QTest::newRow("over a longer file of that name, Yes") << qint64(2049) << true;
}

// The copy is byte for byte, replaces a file of that name once the user agrees, and
// leaves the list as it was; the folder last entered stays the current one.
void TestMoveCopy::copyToFolder()
{
    QFETCH(qint64, size);
    QFETCH(bool, overExistingFile);
    showFiles(30, 12, 7);
    const QByteArray bytes = pattern(size);
    m_env->createFile(fileName(12), bytes);
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    if (overExistingFile)
        m_env->createFile(QStringLiteral("dest/") + fileName(12), QByteArray(10000, 'z'));
    ModalAnswerer answerer;
    answerer.answer(chooseFolder(destination));
    if (overExistingFile)
        answerer.answerButton(QStringLiteral("&Yes"));
    m_form->SBCopy->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), overExistingFile ? 2 : 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Copy"));
    QVERIFY(contents(destination + u'/' + fileName(12)) == bytes);
    QVERIFY(contents(path(fileName(12))) == bytes);
    QCOMPARE(m_form->FileListBox1->Count(), 30);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 12);
    QCOMPARE(m_form->FileListBox1->TopIndex(), 7);
    QCOMPARE(FolderPath::current(), destination);
}

void TestMoveCopy::copyAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Yes") << int(ClickFirst) << true;
    QTest::newRow("No") << int(ClickSecond) << false;
    QTest::newRow("Esc") << int(PressEscape) << false;
}

// A file of that name may be another take: the copy names it and its folder and asks,
// and anything but Yes leaves both files as they were.
void TestMoveCopy::copyAsksBeforeReplacing()
{
    QFETCH(int, action);
    QFETCH(bool, replaced);
    showFiles(3, 1);
    const QByteArray bytes = contents(path(fileName(1)));
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    m_env->createFile(QStringLiteral("dest/") + fileName(1), "another take");
    ModalAnswerer answerer;
    answerer.answer(chooseFolder(destination));
    answerer.answer([action](QWidget *modal) { act(modal, ModalAction(action)); });
    m_form->SBCopy->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Confirm"));
    QCOMPARE(answerer.seen().at(1).text,
        QStringLiteral("Replace %1 in %2?").arg(fileName(1), destination));
    QCOMPARE(entries(destination), QStringList { fileName(1) });
    QCOMPARE(
        contents(destination + u'/' + fileName(1)), replaced ? bytes : QByteArray("another take"));
    QVERIFY(contents(path(fileName(1))) == bytes);
}

void TestMoveCopy::specialFilesRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    const QStringList commands = { QStringLiteral("SBCopy"), QStringLiteral("SBMove") };
    for (const QString &command : commands) {
        for (const char *kind : { "named pipe", "link to /dev/zero", "folder" })
            QTest::addRow("%s, %s", qPrintable(command.mid(2)), kind) << command << kind;
    }
}

// The listed file became something else before the command: the window must not hang on a
// named pipe nor copy /dev/zero until the disk is full; the message names what was refused.
// (A swap while the dialog is open is a change of the file the user chose, which the
// swapped-file tests cover: the new entry may even get the old one's inode number.)
void TestMoveCopy::specialFilesRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    showFiles(3, 1);
    const QString source = path(fileName(1));
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    // Moves that stay on one volume rename whatever the entry is, so the move goes to another.
    std::unique_ptr<ScratchMount> mount;
    if (command == QLatin1String("SBMove")) {
        mount = std::make_unique<ScratchMount>(destination, 1024 * 1024);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
    }
    const QByteArray native = QFile::encodeName(source);
    const auto replace = [&] {
        if (kind == QLatin1String("named pipe"))
            return ::mkfifo(native.constData(), 0600);
        if (kind == QLatin1String("folder"))
            return ::mkdir(native.constData(), 0700);
        return ::symlink("/dev/zero", native.constData());
    };
    QVERIFY2(::unlink(native.constData()) == 0 && replace() == 0, "the file could not be swapped");
    ModalAnswerer answerer;
    answerer.answer(chooseFolder(destination));
    answerer.answerKey(Qt::Key_Return);
    {
        FileSizeCap cap(1024 * 1024);
        m_form->findChild<TSpeedButton *>(command)->click();
        QVERIFY(answerer.waitAllAnswered());
    }
    QCOMPARE(answerer.seen().size(), 2);
    if (command == QLatin1String("SBCopy"))
        QCOMPARE(answerer.seen().at(1).text, source + QStringLiteral(" is not a regular file."));
    else
        QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Couldn't move file!"));
    QVERIFY(entries(destination).isEmpty());
}

void TestMoveCopy::copyOntoItself_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("own folder") << "own folder";
    QTest::newRow("hard link of it there") << "hard link";
    QTest::newRow("symbolic link to it there") << "symbolic link";
}

// OK in a dialog that opened on the file's own folder copies onto the file itself: it must
// be refused before the file is emptied.
void TestMoveCopy::copyOntoItself()
{
    QFETCH(QString, form);
    showFiles(3, 1);
    const QByteArray bytes = contents(path(fileName(1)));
    QString folder = m_env->path();
    if (form != QLatin1String("own folder")) {
        folder = m_env->createFolder(QStringLiteral("dest"));
        const QByteArray source = QFile::encodeName(path(fileName(1)));
        const QByteArray there = QFile::encodeName(folder + u'/' + fileName(1));
        if (form == QLatin1String("hard link"))
            QCOMPARE(::link(source.constData(), there.constData()), 0);
        else
            QCOMPARE(::symlink(source.constData(), there.constData()), 0);
    }
    ModalAnswerer answerer;
    answerer.answer(chooseFolder(folder));
    answerer.answerKey(Qt::Key_Return);
    m_form->SBCopy->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Tunewren"));
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("I/O error 32."));
    QVERIFY(contents(path(fileName(1))) == bytes);
    // The dialog is gone although the error ended the command.
    QVERIFY(m_form->findChildren<TMoveForm *>().isEmpty());
}

void TestMoveCopy::copyRefused_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("folder protected")                    << "protected" << "File access denied.";
    QTest::newRow("disk full")                           << "full"      << "I/O error 28.";
    QTest::newRow("disk full, over a file of that name") << "full over" << "I/O error 28.";
    // clang-format on
}

// The error box reports the failure; the destination folder is as it was, the source whole.
void TestMoveCopy::copyRefused()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    showFiles(3, 1);
    const QByteArray bytes = pattern(256 * 1024);
    m_env->createFile(fileName(1), bytes);
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    std::unique_ptr<ScratchMount> mount;
    std::unique_ptr<DroppedFileRights> rights;
    const bool over = cause == QLatin1String("full over");
    if (cause.startsWith(QLatin1String("full"))) {
        mount = std::make_unique<ScratchMount>(destination, 64 * 1024);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
        if (over)
            m_env->createFile(QStringLiteral("dest/") + fileName(1), "an older take");
    } else {
        if (!protect(destination, rights))
            QSKIP("permission bits do not apply to this process");
    }
    ModalAnswerer answerer;
    answerer.answer(chooseFolder(destination));
    if (over)
        answerer.answerButton(QStringLiteral("&Yes"));
    answerer.answerKey(Qt::Key_Return);
    m_form->SBCopy->click();
    QVERIFY(answerer.waitAllAnswered());
    rights.reset();
    QCOMPARE(answerer.seen().size(), over ? 3 : 2);
    QCOMPARE(answerer.seen().last().title, QStringLiteral("Tunewren"));
    QCOMPARE(answerer.seen().last().text, message);
    QVERIFY(contents(path(fileName(1))) == bytes);
    if (over) {
        QCOMPARE(entries(destination), QStringList { fileName(1) });
        QCOMPARE(contents(destination + u'/' + fileName(1)), QByteArray("an older take"));
    } else {
        QVERIFY(entries(destination).isEmpty());
    }
}

void TestMoveCopy::playbackHaltedBeforeDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("ok");
    QTest::newRow("Move, OK") << "SBMove" << true;
    QTest::newRow("Move, Cancel") << "SBMove" << false;
    QTest::newRow("Copy, OK") << "SBCopy" << true;
    QTest::newRow("Copy, Cancel") << "SBCopy" << false;
}

// The player lets go of the file before the dialog opens, and nothing plays again after
// it, whatever the answer; the loop flag is left as it was.
void TestMoveCopy::playbackHaltedBeforeDialog()
{
    QFETCH(QString, command);
    QFETCH(bool, ok);
    showFiles(3, 1);
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    m_form->FileListBox1Click(m_form->FileListBox1);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    m_form->LoopMode = true;
    m_form->ProgressBar1->setPercent(37);
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    bool haltedAtDialog = false;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        haltedAtDialog = playbackHalted();
        auto *form = qobject_cast<TMoveForm *>(modal);
        form->DirectoryListBox1->setDirectory(destination);
        (ok ? form->BitBtn1 : form->BitBtn2)->click();
    });
    m_form->findChild<TSpeedButton *>(command)->click();
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(haltedAtDialog);
    QCOMPARE(QFileInfo::exists(destination + u'/' + fileName(1)), ok);
    // The halted play's one notice, then the window's handler queued behind it.
    QTRY_COMPARE(notices.size(), 1);
    runNoticeHandler();
    QVERIFY(playbackHalted());
    QVERIFY(m_form->LoopMode);
}

void TestMoveCopy::locationDialogLayout_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    // clang-format off
    QTest::newRow("label")           << "Label1"            << "MoveForm" << QRect(8, 8, 169, 16);
    QTest::newRow("folder list")     << "DirectoryListBox1" << "MoveForm" << QRect(8, 32, 169, 193);
    QTest::newRow("volume selector") << "DriveComboBox1"    << "MoveForm" << QRect(8, 232, 169, 22);
    QTest::newRow("panel")           << "RzPanel1"          << "MoveForm" << QRect(0, 262, 185, 45);
    QTest::newRow("OK")              << "BitBtn1"           << "RzPanel1" << QRect(8, 8, 81, 33);
    QTest::newRow("Cancel")          << "BitBtn2"           << "RzPanel1" << QRect(96, 8, 81, 33);
    // clang-format on
}

void TestMoveCopy::locationDialogLayout()
{
    QFETCH(QString, object);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    TMoveForm form(m_form.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString problem = misplacement(&form, object, parent, rect);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestMoveCopy::locationDialogLook()
{
    const QString sub = m_env->createFolder(QStringLiteral("sub"));
    QDir::setCurrent(sub);
    TMoveForm form(m_form.get());
    QCOMPARE(form.parentWidget(), m_form.get());
    QCOMPARE(form.windowTitle(), QStringLiteral("Move"));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(form.Label1->text(), QStringLiteral("Select Location"));
    QVERIFY(form.Label1->alignment() & Qt::AlignHCenter);
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("OK"));
    QVERIFY(form.BitBtn1->isDefault());
    QCOMPARE(form.BitBtn2->text(), QStringLiteral("Cancel"));
    QVERIFY(form.RzPanel1->BevelSides() == Qt::TopEdge);
    // The folder list, the panel's buttons, then the volume selector.
    QCOMPARE(nextTabStop(form.DirectoryListBox1), form.BitBtn1);
    QCOMPARE(nextTabStop(form.BitBtn1), form.BitBtn2);
    QCOMPARE(nextTabStop(form.BitBtn2), form.DriveComboBox1);
    // It opens on the current folder, with that folder's volume selected.
    QCOMPARE(form.DirectoryListBox1->Directory(), sub);
    QVERIFY(!form.DriveComboBox1->Drive().isEmpty());
    QVERIFY(sub.startsWith(form.DriveComboBox1->Drive()));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(185, 307));
    QCOMPARE(form.minimumSize(), form.maximumSize());
}

QTEST_MAIN(TestMoveCopy)
#include "tst_movecopy.moc"

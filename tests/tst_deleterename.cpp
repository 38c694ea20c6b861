// SPDX-License-Identifier: GPL-3.0-or-later
// Delete and Rename as the user runs them from the main window: the question and the
// Rename dialog, what each answer does, where the list stands afterwards, the refusals,
// and playback halted before any dialog.
#include "app/mainform/MainForm.h"
#include "commands/Rename.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzPanel.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/controls/SpeedButton.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/Timer.h"
#include "support/DroppedFileRights.h"
#include "support/FileContents.h"
#include "support/MainFormFixture.h"
#include "support/ModalActions.h"
#include "support/ModalAnswerer.h"
#include "support/Placement.h"
#include "support/ScratchMount.h"
#include "support/TabStops.h"
#include "support/WavFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Drives the delete, rename and undo commands of a live main window and checks the folder on disk,
// the Trash, the file list and the player afterwards. Tests that expect a window queue its answers
// on a ModalAnswerer before they issue the command, because the command does not come back until
// its dialog is closed. What a test must know about the moment a dialog is open is stored in
// locals by the queued lambda and compared once the command has returned. The _data slots feed
// rows to the slot of the same name, and init() and cleanup() surround every row with a new
// environment and window.
class TestDeleteRename : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nothingSelected_data();
    void nothingSelected();

    void deleteRestoresSelection_data();
    void deleteRestoresSelection();
    void deleteAnswers_data();
    void deleteAnswers();
    void deleteRefused_data();
    void deleteRefused();
    void deleteWhereNoTrash_data();
    void deleteWhereNoTrash();
    void deletePermanently_data();
    void deletePermanently();
    void deleteActsOnlyOnConfirmedFile_data();
    void deleteActsOnlyOnConfirmedFile();
    void undoPutsBack_data();
    void undoPutsBack();
    void undoOverTakenName();

    void renameRestoresSelection_data();
    void renameRestoresSelection();
    void renameDialogAnswers_data();
    void renameDialogAnswers();
    void renameRefusedOrDone_data();
    void renameRefusedOrDone();
    void renameIgnoresFromName();

    void renameDialogLayout_data();
    void renameDialogLayout();
    void renameDialogLook();

private:
    /// Starts playing item @p row as a click would.
    void startPlaying(int row);
    /// Where the home Trash keeps the file it took under @p name.
    QString inTrash(const QString &name) const;
    /// Deletes item 1 of three files to the Trash, answering Yes.
    void trashSecondOfThree();
};

// Qt Test calls this before each data row, not once per test function, so a row cannot see what an
// earlier one deleted or renamed. The environment has to be there before the window is opened on
// it.
void TestDeleteRename::init()
{
    createEnvironment();
    openMainForm();
    QVERIFY(showMainForm());
}

// Runs after a row that failed as well, since a failed check merely returns from the test
// function.
void TestDeleteRename::cleanup()
{
    tearDown();
}

// Setting the index and calling the click handler are separate steps here, so the handler finds
// the row already selected. The checks return from this helper only: if one fails the row is
// marked failed, but the calling test runs on.
void TestDeleteRename::startPlaying(int row)
{
    m_form->FileListBox1->setItemIndex(row);
    m_form->FileListBox1Click(m_form->FileListBox1);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QVERIFY(m_form->Timer1->Enabled());
    // Sets the bar by hand, so its position does not depend on how much of the sound has been
    // played.
    m_form->ProgressBar1->setPercent(37);
}

// Follows the freedesktop.org Trash layout, with the file under files/ and its record under info/.
// The path is right only while the Trash holds no earlier file of that name, because a second one
// would be stored under a different name.
QString TestDeleteRename::inTrash(const QString &name) const
{
    return m_env->homeTrash() + QStringLiteral("/files/") + name;
}

// Common start of the two undo tests. It leaves f01.wav in the Trash with its bytes checked, so a
// later difference can be blamed on the undo. The answerer lives only inside this helper; the
// caller needs its own for later windows.
void TestDeleteRename::trashSecondOfThree()
{
    showFiles(3, 1);
    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("&Yes"));
    m_form->SBDelete->click();
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(!QFileInfo::exists(path(fileName(1))));
    QCOMPARE(contents(inTrash(fileName(1))), WavFixture::shortWavBytes());
}

// The command column holds object names that runCommand() looks up, so that button and menu item
// are both shown to lead to the same message.
void TestDeleteRename::nothingSelected_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("Delete button")    << "SBDelete" << "Nothing to delete!";
    QTest::newRow("Delete menu item") << "Delete1"  << "Nothing to delete!";
    QTest::newRow("Rename button")    << "SBRename" << "Nothing to rename!";
    QTest::newRow("Rename menu item") << "Rename1"  << "Nothing to rename!";
    // clang-format on
}

// Without a file the commands only say so, and a sound that plays goes on playing.
void TestDeleteRename::nothingSelected()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    showFiles(3);
    startPlaying(1);
    // Has to come after startPlaying(), which selects the row it plays. The sound then goes on
    // with nothing selected.
    m_form->FileListBox1->setItemIndex(-1);
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return);
    runCommand(command);
    QVERIFY(answerer.waitAllAnswered());
    // One window means the refusal came instead of the question or the Rename dialog, not in
    // addition to it.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Information"));
    QCOMPARE(answerer.seen().at(0).text, text);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QVERIFY(m_form->Timer1->Enabled());
    QCOMPARE(m_form->FileListBox1->Count(), 3);
}

// The rule behind the rows: the selection keeps its index, so the next file moves up into it; if
// that index is now past the end, the new last item is taken; an emptied list has none, which is
// -1.
void TestDeleteRename::deleteRestoresSelection_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("nameAfter");
    // Of 30 items 29 remain, with indexes 0 to 28, so the old index 29 falls back to 28.
    QTest::newRow("last of many") << 30 << 29 << 10 << 28 << fileName(28);
    QTest::newRow("only item") << 1 << 0 << 0 << -1 << "";
    // With f12 gone, f13 moves up from index 13 to 12, and the selection stays at 12.
    QTest::newRow("middle") << 30 << 12 << 7 << 12 << fileName(13);
    QTest::newRow("first") << 30 << 0 << 0 << 0 << fileName(1);
}

void TestDeleteRename::deleteRestoresSelection()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, top);
    QFETCH(int, selectedAfter);
    QFETCH(QString, nameAfter);
    showFiles(count, selected, top);
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return); // Yes is the default answer
    m_form->SBDelete->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Confirm"));
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Delete %1?").arg(fileName(selected)));
    QVERIFY(!QFileInfo::exists(path(fileName(selected))));
    QCOMPARE(contents(inTrash(fileName(selected))), WavFixture::shortWavBytes());
    QCOMPARE(m_form->FileListBox1->Count(), count - 1);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), selectedAfter);
    // When the list is empty there is no selected file whose path could be compared.
    if (selectedAfter >= 0)
        QCOMPARE(m_form->FileListBox1->FileName(), path(nameAfter));
    // The scroll position must not move in any row, even where the last item goes and the
    // selection steps up.
    QCOMPARE(m_form->FileListBox1->TopIndex(), top);
}

// The answers are ModalAction values carried as int and cast back before act(). The first button
// is Yes and the second No; Esc and the close box must both count as a No.
void TestDeleteRename::deleteAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << int(ClickFirst) << true;
    QTest::newRow("Enter") << int(PressEnter) << true;
    QTest::newRow("No") << int(ClickSecond) << false;
    QTest::newRow("Esc") << int(PressEscape) << false;
    QTest::newRow("close box") << int(CloseBox) << false;
}

// The player lets go of the file before the question, and nothing plays again afterwards,
// whatever the answer.
void TestDeleteRename::deleteAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    showFiles(30, 12, 7);
    startPlaying(12);
    // Looping is the case in which playback could start again by itself when a notice arrives. The
    // checks at the end require that it does not, and that the setting itself survives the halt.
    m_form->LoopMode = true;
    // Created after playback has started, so it counts only the notices sent from here on.
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    bool haltedAtQuestion = false;
    ModalAnswerer answerer;
    // The player's state has to be read before act() closes the question. It is stored instead of
    // checked here, because a failed check inside the lambda would leave only the lambda.
    answerer.answer([&](QWidget *modal) {
        haltedAtQuestion = playbackHalted();
        act(modal, ModalAction(answer));
    });
    m_form->Delete1->trigger();
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(haltedAtQuestion);
    QCOMPARE(QFileInfo::exists(path(fileName(12))), !deleted);
    QCOMPARE(QFileInfo::exists(inTrash(fileName(12))), deleted);
    QCOMPARE(m_form->FileListBox1->Count(), deleted ? 29 : 30);
    // The index is 12 for both outcomes: after a delete it is f13, moved up into the gap, and
    // otherwise still f12.
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 12);
    QCOMPARE(m_form->FileListBox1->TopIndex(), 7);
    // The halted play's one notice, then the window's handler queued behind it.
    QTRY_COMPARE(notices.size(), 1);
    // The handler has to have run before the next check means anything, since it is the handler
    // that could start the sound again.
    runNoticeHandler();
    QVERIFY(playbackHalted());
    QVERIFY(m_form->LoopMode);
}

// The cause column also steers the setup in the test. Removing a file needs write permission on
// its folder, not on the file, so the second row protects the folder.
void TestDeleteRename::deleteRefused_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("file vanished")    << "vanished"  << "File not found.";
    QTest::newRow("folder protected") << "protected" << "File access denied.";
    // clang-format on
}

// A refused delete ends the command in the error box: the list is not read again.
void TestDeleteRename::deleteRefused()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    showFiles(3, 1);
    // Declared outside the branch so that the object is still alive when the command runs. It
    // stays null in the "vanished" row.
    std::unique_ptr<DroppedFileRights> rights;
    if (cause == QLatin1String("vanished")) {
        QFile::remove(path(fileName(1)));
    } else {
        ::chmod(QFile::encodeName(m_env->path()), 0555);
        rights = std::make_unique<DroppedFileRights>();
        // Creating a file needs the same write permission on the folder as removing one. If the
        // probe succeeds, the delete would not be refused either, so the row is skipped.
        const int probe
            = ::open(QFile::encodeName(path(QStringLiteral("probe"))), O_CREAT | O_WRONLY, 0600);
        if (probe >= 0) {
            ::close(probe);
            QSKIP("permission bits do not apply to this process");
        }
    }
    // Two windows follow each other: Yes answers the question, and Return then closes the error
    // box.
    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("&Yes"));
    answerer.answerKey(Qt::Key_Return);
    m_form->SBDelete->click();
    QVERIFY(answerer.waitAllAnswered());
    // Ends the dropped rights before the checks look at the disk; on a null pointer this does
    // nothing.
    rights.reset();
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Tunewren"));
    QCOMPARE(answerer.seen().at(1).text, message);
    // In the "vanished" row the file has gone from the disk, yet the list still counts 3 and keeps
    // index 1, which shows that it was not read again.
    QCOMPARE(m_form->FileListBox1->Count(), 3);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
    QCOMPARE(QFileInfo::exists(path(fileName(1))), cause == QLatin1String("protected"));
}

// These are answers to the second question. The first one is answered Yes in every row, as
// otherwise the second would not appear.
void TestDeleteRename::deleteWhereNoTrash_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << int(ClickFirst) << true;
    QTest::newRow("No") << int(ClickSecond) << false;
    QTest::newRow("Esc") << int(PressEscape) << false;
}

// A volume where no Trash can be made: the user is told so, and only a second Yes
// deletes the file for good.
void TestDeleteRename::deleteWhereNoTrash()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    const QString volume = m_env->createFolder(QStringLiteral("volume"));
    // A file on another volume goes to a Trash in that volume's top folder, so the files must lie
    // directly in the mount point. The mount object has to outlive the command and the checks on
    // the disk.
    ScratchMount mount(volume, 1 << 20);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    // As root, rights would not stop the Trash being made; a file in its place does.
    m_env->createFile(QStringLiteral("volume/.Trash-0"), "not a folder");
    // The files are made after mounting, because a mount hides whatever its folder held before.
    // The blocking file made above carries user id 0 in its name, as the Trash standard puts the
    // id after ".Trash-".
    for (const QString &name : { fileName(0), fileName(1), fileName(2) })
        m_env->createFile(QStringLiteral("volume/") + name, WavFixture::shortWavBytes());
    m_form->FileListBox1->setDirectory(volume);
    m_form->FileListBox1->setItemIndex(1);
    const QString file = volume + QLatin1Char('/') + fileName(1);
    // Makes sure that row 1 really is f01 before the command removes anything.
    QCOMPARE(m_form->FileListBox1->FileName(), file);

    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("&Yes"));
    answerer.answer([answer](QWidget *modal) { act(modal, ModalAction(answer)); });
    m_form->SBDelete->click();
    QVERIFY(answerer.waitAllAnswered());

    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Delete %1?").arg(fileName(1)));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Confirm"));
    QCOMPARE(answerer.seen().at(1).text,
        QStringLiteral("%1 cannot be moved to the Trash on this volume. Delete it permanently?")
            .arg(fileName(1)));
    QCOMPARE(QFileInfo::exists(file), !deleted);
    QCOMPARE(m_form->FileListBox1->Count(), deleted ? 2 : 3);
    // After the delete two files are left and index 1 is f02; after a refusal it is f01 as before.
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
    // The file standing in the way must keep its content: the command may not clear it away to
    // make room for a Trash.
    QCOMPARE(contents(volume + QStringLiteral("/.Trash-0")), QByteArray("not a folder"));
    // Nor may the file be copied across to the Trash in the home folder.
    QVERIFY(!QFileInfo::exists(inTrash(fileName(1))));
}

// Enter means Yes here too, although this delete cannot be undone.
void TestDeleteRename::deletePermanently_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << int(ClickFirst) << true;
    QTest::newRow("Enter") << int(PressEnter) << true;
    QTest::newRow("No") << int(ClickSecond) << false;
}

// Shift+Delete asks once, in words that say the file will not go to the Trash, and then
// does not try the Trash at all.
void TestDeleteRename::deletePermanently()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    showFiles(3, 1);
    startPlaying(1);
    bool haltedAtQuestion = false;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        haltedAtQuestion = playbackHalted();
        act(modal, ModalAction(answer));
    });
    runCommand(QStringLiteral("DeletePermanentlyKey"));
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Confirm"));
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Delete %1 permanently?").arg(fileName(1)));
    QVERIFY(haltedAtQuestion);
    QCOMPARE(QFileInfo::exists(path(fileName(1))), !deleted);
    QCOMPARE(m_form->FileListBox1->Count(), deleted ? 2 : 3);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
    // Asks for the absence of the whole Trash folder, not just of one name, so even an attempt
    // that only created the folder would be noticed. This works because the row starts with a new
    // environment.
    QVERIFY(!QFileInfo::exists(m_env->homeTrash()));
}

// Both ways of deleting must notice the exchange, the one through the Trash and the one that
// removes at once.
void TestDeleteRename::deleteActsOnlyOnConfirmedFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Delete") << "SBDelete";
    QTest::newRow("Shift+Delete") << "DeletePermanentlyKey";
}

// While the question is open another program renames the file away and puts another
// under its name: Yes must touch neither.
void TestDeleteRename::deleteActsOnlyOnConfirmedFile()
{
    QFETCH(QString, command);
    showFiles(3, 1);
    const QByteArray others = "another program's file";
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        // The exchange falls between the moment the command has named its file and the moment it
        // acts. Renaming keeps the file itself, so moved.wav is the one the user confirmed and
        // f01.wav is a different file under the same name. If the rename fails, the lambda returns
        // and the question gets no answer from it.
        QVERIFY(QFile::rename(path(fileName(1)), path(QStringLiteral("moved.wav"))));
        m_env->createFile(fileName(1), others);
        act(modal, ClickFirst);
    });
    answerer.answerKey(Qt::Key_Return);
    runCommand(command);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Information"));
    QCOMPARE(answerer.seen().at(1).text,
        QStringLiteral("%1 was changed by another program while you were deciding; it was not "
                       "deleted.")
            .arg(fileName(1)));
    // Both files are compared by content, since a check by name alone would not tell which of the
    // two had been touched.
    QCOMPARE(contents(path(fileName(1))), others);
    QCOMPARE(contents(path(QStringLiteral("moved.wav"))), WavFixture::shortWavBytes());
    QVERIFY(!QFileInfo::exists(inTrash(fileName(1))));
    // Read again: the renamed file shows.
    QCOMPARE(m_form->FileListBox1->Count(), 4);
}

// The file must return to its folder in both rows; what differs is whether the list has anything
// to show for it.
void TestDeleteRename::undoPutsBack_data()
{
    QTest::addColumn<bool>("folderShown");
    QTest::newRow("its folder shown") << true;
    QTest::newRow("another folder shown") << false;
}

// Ctrl+Z brings the file last sent to the Trash back, whole, to its place, and once.
void TestDeleteRename::undoPutsBack()
{
    QFETCH(bool, folderShown);
    // Created beside the sounds, but folders are not counted in the list, so the 3 expected below
    // are the three sounds.
    const QString sub = m_env->createFolder(QStringLiteral("sub"));
    trashSecondOfThree();
    if (!folderShown)
        m_form->FileListBox1->setDirectory(sub);
    // Clears the selection left by the delete. If f01 is selected afterwards, the undo selected
    // it; if another folder is shown, -1 proves the list was left alone.
    m_form->FileListBox1->setItemIndex(-1);

    // No answers are queued. It is in place before the first undo, so the empty seen() at the end
    // covers both commands.
    ModalAnswerer answerer;
    runCommand(QStringLiteral("UndoDeleteKey"));
    QCOMPARE(contents(path(fileName(1))), WavFixture::shortWavBytes());
    QVERIFY(!QFileInfo::exists(inTrash(fileName(1))));
    // The record under info/ has to go with the file, or the Trash would keep an entry for
    // something it no longer holds.
    QVERIFY(!QFileInfo::exists(m_env->homeTrash() + QStringLiteral("/info/") + fileName(1)
        + QStringLiteral(".trashinfo")));
    // With its folder shown, the file is back in the list and selected. Otherwise the list must
    // not jump to the file's folder.
    if (folderShown) {
        QCOMPARE(m_form->FileListBox1->Count(), 3);
        QCOMPARE(m_form->FileListBox1->FileName(), path(fileName(1)));
    } else {
        QCOMPARE(m_form->FileListBox1->Directory(), sub);
        QCOMPARE(m_form->FileListBox1->ItemIndex(), -1);
    }
    // Nothing more to undo: no window, nothing changes.
    runCommand(QStringLiteral("UndoDeleteKey"));
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(contents(path(fileName(1))), WavFixture::shortWavBytes());
}

// A file that took the name meanwhile stays; the trashed one stays in the Trash, and a
// later Ctrl+Z, once the name is free, still brings it back.
void TestDeleteRename::undoOverTakenName()
{
    trashSecondOfThree();
    const QByteArray others = "another program's file";
    // The newcomer has content of its own, so the later checks can tell it from the trashed file
    // of the same name.
    m_env->createFile(fileName(1), others);

    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return);
    runCommand(QStringLiteral("UndoDeleteKey"));
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Error"));
    QCOMPARE(answerer.seen().at(0).text,
        QStringLiteral("%1 cannot be put back: %2 already has a file of that name; it stays in "
                       "the Trash.")
            .arg(fileName(1), m_env->path()));
    QCOMPARE(contents(path(fileName(1))), others);
    QCOMPARE(contents(inTrash(fileName(1))), WavFixture::shortWavBytes());

    QVERIFY(QFile::remove(path(fileName(1))));
    // The only queued answer has been used, so this undo has to go through without a window.
    runCommand(QStringLiteral("UndoDeleteKey"));
    QCOMPARE(contents(path(fileName(1))), WavFixture::shortWavBytes());
}

// An empty newName stands for Cancel here, so typing an empty name is covered in
// renameRefusedOrDone() instead.
void TestDeleteRename::renameRestoresSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("newName"); // empty: Cancel
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("nameAfter");
    // zz.wav sorts to the end, f13 moves up to index 12, and the selection stays there with f13.
    QTest::newRow("new name") << 12 << 7 << "zz.wav" << 30 << 12 << fileName(13);
    QTest::newRow("Cancel") << 12 << 7 << "" << 30 << 12 << fileName(12);
    // The list does not show .txt files, so 30 items become 29 although the file is still in the
    // folder.
    QTest::newRow("name that leaves the list") << 12 << 7 << "f12.txt" << 29 << 12 << fileName(13);
    // Index 29 no longer exists among 29 items, and the selection becomes -1. A delete differs
    // here: it falls back to the new last item.
    QTest::newRow("last item leaves the list") << 29 << 10 << "f29.txt" << 29 << -1 << "";
}

// The selection goes back to the same index, not after the renamed file.
void TestDeleteRename::renameRestoresSelection()
{
    QFETCH(int, selected);
    QFETCH(int, top);
    QFETCH(QString, newName);
    QFETCH(int, countAfter);
    QFETCH(int, selectedAfter);
    QFETCH(QString, nameAfter);
    showFiles(30, selected, top);
    ModalAnswerer answerer;
    // Runs while the Rename dialog is open. The early return keeps the Cancel row from going on to
    // type a name and press OK.
    answerer.answer([&](QWidget *modal) {
        auto *form = qobject_cast<TRenameForm *>(modal);
        if (newName.isEmpty()) {
            form->BitBtn2->click();
            return;
        }
        form->ToName->setText(newName);
        form->BitBtn1->click();
    });
    m_form->SBRename->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(m_form->FileListBox1->Count(), countAfter);
    QCOMPARE(m_form->FileListBox1->TopIndex(), top);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), selectedAfter);
    if (selectedAfter >= 0)
        QCOMPARE(m_form->FileListBox1->FileName(), path(nameAfter));
    // The focus must be back on the list, so that the next key press acts there. focusWidget()
    // gives the window's own focus child, even if the window is not the active one.
    QCOMPARE(m_form->focusWidget(), m_form->FileListBox1);
    if (!newName.isEmpty()) {
        QVERIFY(!QFileInfo::exists(path(fileName(selected))));
        QVERIFY(QFileInfo::exists(path(newName)));
    }
}

// The new name is typed in every row, so the last three also show that typed text is dropped when
// the dialog is cancelled.
void TestDeleteRename::renameDialogAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("OK") << int(ClickFirst) << true;
    QTest::newRow("Enter") << int(PressEnter) << true;
    QTest::newRow("Cancel") << int(ClickSecond) << false;
    QTest::newRow("Esc") << int(PressEscape) << false;
    QTest::newRow("close box") << int(CloseBox) << false;
}

// The dialog opens with the whole name selected in "To", so typing replaces it.
void TestDeleteRename::renameDialogAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, renamed);
    showFiles(3, 1);
    startPlaying(1);
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    bool haltedAtDialog = false;
    QString fromName;
    QString selectedText;
    bool toNameFocused = false;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        auto *form = qobject_cast<TRenameForm *>(modal);
        haltedAtDialog = playbackHalted();
        fromName = form->FromName->text();
        // Must be read before the typing below, which replaces the selection.
        selectedText = form->ToName->selectedText();
        toNameFocused = form->focusWidget() == form->ToName;
        // The keys go straight to the box without clearing it. Only if the old name is fully
        // selected does the text become exactly new.wav; otherwise the file would not turn up
        // under that name.
        QTest::keyClicks(form->ToName, QStringLiteral("new.wav"));
        act(modal, ModalAction(answer));
    });
    m_form->SBRename->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Rename"));
    QVERIFY(haltedAtDialog);
    QCOMPARE(fromName, fileName(1));
    QCOMPARE(selectedText, fileName(1));
    QVERIFY(toNameFocused);
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("new.wav"))), renamed);
    QCOMPARE(QFileInfo::exists(path(fileName(1))), !renamed);
    // The halted play's one notice, then the window's handler queued behind it.
    QTRY_COMPARE(notices.size(), 1);
    runNoticeHandler();
    QVERIFY(playbackHalted());
}

// An empty message means success without a second window. A refused row expects the file under its
// old name, so landsAt is f01 there.
void TestDeleteRename::renameRefusedOrDone_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("landsAt"); // empty: the file is gone before OK
    // Longer than the 255 bytes that common Linux file systems allow for one name.
    const QString tooLong(300, u'x');
    const QString refused = QStringLiteral("Couldn't rename file.");
    // clang-format off
    QTest::newRow("name of another file")    << fileName(2)  << refused << fileName(1);
    QTest::newRow("name of a folder")        << "sub"        << refused << fileName(1);
    QTest::newRow("empty name")              << ""           << refused << fileName(1);
    QTest::newRow("into a missing folder")   << "gone/x.wav" << refused << fileName(1);
    QTest::newRow("name too long")           << tooLong      << refused << fileName(1);
    // A slash in the new name makes the rename a move, with the path taken from the folder shown.
    QTest::newRow("into an existing folder") << "sub/x.wav"  << ""      << "sub/x.wav";
    QTest::newRow("same name")               << fileName(1)  << ""      << fileName(1);
    // On a case-sensitive file system this is a different name, so the file has to end up as
    // F01.wav.
    QTest::newRow("same name, other case")   << "F01.wav"    << ""      << "F01.wav";
    QTest::newRow("file vanished meanwhile") << "new.wav"    << fileName(1) + QStringLiteral(" was changed by another program while you were deciding; it was not renamed.") << "";
    // clang-format on
}

// Linux's plain rename would replace the other file; the command must be refused instead.
void TestDeleteRename::renameRefusedOrDone()
{
    QFETCH(QString, newName);
    QFETCH(QString, message);
    QFETCH(QString, landsAt);
    showFiles(3, 1);
    m_env->createFolder(QStringLiteral("sub"));
    QFile::resize(path(fileName(2)), 100); // told apart from f01.wav by its size
    // Reads the content once, before the dialog opens, for the comparison at the end; it is empty
    // if the file cannot be opened.
    const QByteArray before = [&] {
        QFile file(path(fileName(1)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        auto *form = qobject_cast<TRenameForm *>(modal);
        // Removing the file while the dialog is open means that the command had already chosen it
        // and finds it missing only after OK.
        if (landsAt.isEmpty())
            QFile::remove(path(fileName(1)));
        form->ToName->setText(newName);
        form->BitBtn1->click();
    });
    // The second answer is queued only for rows that expect a box; otherwise waitAllAnswered()
    // would wait for a window that never comes.
    if (!message.isEmpty())
        answerer.answerKey(Qt::Key_Return);
    m_form->SBRename->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty()) {
        // A file changed meanwhile is no failure: the command only says it acted on nothing.
        const bool changed = message.contains(QStringLiteral("changed by another program"));
        QCOMPARE(answerer.seen().at(1).title,
            changed ? QStringLiteral("Information") : QStringLiteral("Error"));
        QCOMPARE(answerer.seen().at(1).text, message);
    }
    if (landsAt.isEmpty()) {
        QVERIFY(!QFileInfo::exists(path(newName)));
    } else {
        QFile file(path(landsAt));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
    }
    // If f01 had been renamed over f02, this size would be that of f01.
    QCOMPARE(QFileInfo(path(fileName(2))).size(), qint64(100));
    // Index 1 holds for refusals and successes alike. When f01 has moved into sub, two files
    // remain and index 1 is f02.
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
}

// What the user types into "Rename" has no effect: the selected file gets the new name.
void TestDeleteRename::renameIgnoresFromName()
{
    showFiles(3, 0);
    ModalAnswerer answerer;
    answerer.answer([](QWidget *modal) {
        auto *form = qobject_cast<TRenameForm *>(modal);
        // f02.wav is a real file in the folder, so a command that used this text would rename it
        // and fail the checks below.
        form->FromName->setText(QStringLiteral("f02.wav"));
        form->ToName->setText(QStringLiteral("new.wav"));
        form->BitBtn1->click();
    });
    m_form->SBRename->click();
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(!QFileInfo::exists(path(fileName(0))));
    QVERIFY(QFileInfo::exists(path(fileName(2))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("new.wav"))));
}

// Rectangles are relative to the parent: OK at (16, 8) in a panel at (0, 77) sits at (16, 85) in
// the window. The panel ends at 77 + 46 = 123, the window's height.
void TestDeleteRename::renameDialogLayout_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    // clang-format off
    QTest::newRow("Rename label") << "Label1"   << "RenameForm" << QRect(9, 8, 57, 16);
    QTest::newRow("Rename box")   << "FromName" << "RenameForm" << QRect(73, 8, 120, 24);
    QTest::newRow("To label")     << "Label2"   << "RenameForm" << QRect(9, 40, 54, 16);
    QTest::newRow("To box")       << "ToName"   << "RenameForm" << QRect(72, 40, 121, 24);
    QTest::newRow("panel")        << "RzPanel1" << "RenameForm" << QRect(0, 77, 217, 46);
    QTest::newRow("OK")           << "BitBtn1"  << "RzPanel1"   << QRect(16, 8, 89, 33);
    QTest::newRow("Cancel")       << "BitBtn2"  << "RzPanel1"   << QRect(112, 8, 89, 33);
    // clang-format on
}

void TestDeleteRename::renameDialogLayout()
{
    QFETCH(QString, object);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    // A local object with a parent is fine here: it is destroyed at the end of the test, before
    // the main window, and takes itself off its parent's list of children.
    TRenameForm form(m_form.get());
    form.show();
    // Geometry is compared only once the window is on screen, when pending layout work has been
    // done.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString problem = misplacement(&form, object, parent, rect);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestDeleteRename::renameDialogLook()
{
    TRenameForm form(m_form.get());
    QCOMPARE(form.parentWidget(), m_form.get());
    QCOMPARE(form.windowTitle(), QStringLiteral("Rename"));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(form.Label1->text(), QStringLiteral("Rename"));
    QCOMPARE(form.Label2->text(), QStringLiteral("To"));
    QVERIFY(form.Label1->alignment() & Qt::AlignRight);
    QVERIFY(form.Label2->alignment() & Qt::AlignRight);
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("OK"));
    // Being the default button is what makes Enter in a text box act as OK.
    QVERIFY(form.BitBtn1->isDefault());
    QCOMPARE(form.BitBtn1->ModalResult(), int(mrOk));
    QCOMPARE(form.BitBtn2->text(), QStringLiteral("Cancel"));
    QCOMPARE(form.BitBtn2->ModalResult(), int(mrCancel));
    QVERIFY(form.RzPanel1->BevelSides() == Qt::TopEdge);
    // "Rename", the panel's buttons, then "To".
    QCOMPARE(nextTabStop(form.FromName), form.BitBtn1);
    QCOMPARE(nextTabStop(form.BitBtn1), form.BitBtn2);
    QCOMPARE(nextTabStop(form.BitBtn2), form.ToName);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(217, 123));
    // Sizeable, with the button panel kept along the whole bottom edge.
    form.resize(300, 200);
    // The panel keeps its height of 46, so its top is at 200 - 46 = 154, and it takes the full
    // width of 300. The comparison is retried because a resize may reach the window a little
    // later.
    QTRY_COMPARE(form.RzPanel1->geometry(), QRect(0, 154, 300, 46));
}

// Creates the application object and runs the private slots. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDeleteRename)
#include "tst_deleterename.moc"

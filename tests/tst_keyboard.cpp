// SPDX-License-Identifier: GPL-3.0-or-later
// Every command from the keyboard: each key does what its mouse path or button does,
// with a file selected and without one, its failures reach the error box once, and the
// keys the window always had keep their meaning.
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileDragData.h"
#include "platform/browsers/FileListBox.h"
#include "platform/launch/RzLauncher.h"
#include "support/FileContents.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/WavFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

/// What a key is expected to do; each stands for the mouse path or button it copies.
enum Outcome {
    PlaysOnce, // a left click on the selected file
    Loops, // a right click on the selected file
    OpensEditor, // a double click on the selected file
    DeletesAfterAsking, // the Delete button, answered Yes: the file goes to the Trash
    DeletesForGoodAfterAsking, // deleted, not to the Trash, after its own question
    CopiesToClipboard, // the file on the clipboard, as a drag carries it
    OpensRename, // the Rename button, its dialog cancelled
    Stops, // the stop sequence
    LeavesAlone, // a click on empty space
    SaysNothingToDelete, // the Delete button with nothing selected
    SaysNothingToRename, // the Rename button with nothing selected
};

enum Focus { OnFiles, OnFolders };

} // namespace

class TestKeyboard : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void keyOnSelectedFile_data();
    void keyOnSelectedFile();
    void keyWithNothingSelected_data();
    void keyWithNothingSelected();
    void failureReachesErrorBoxOnce_data();
    void failureReachesErrorBoxOnce();
    void loopKeyBringsSelectionIntoView();
    void arrowsStillPlayEachFile();
    void enterInFolderListStillOpensFolder();
    void f10StillExits();
    void spaceStaysWithVolumeSelector();
    void windowKeysStayOutOfModalWindow();

private:
    void addKeyColumns();
    /// Loops the first file, as a right click does, then selects @p selected without
    /// playing it: a key's effect then shows against a file that is sounding.
    void loopFirstThenSelect(int selected);
    void press(Focus focus, int key, int modifiers);
    void checkOutcome(Outcome outcome, const ModalAnswerer &answerer);
    /// What the editor stand-in was started with, one line an argument; empty when it
    /// was never started.
    QByteArray editorArguments() const;

    QString m_editor;
};

void TestKeyboard::init()
{
    createEnvironment();
    m_env->createFolder(QStringLiteral("sub"));
    // The editor stand-in records its arguments, so that a start shows the exact path.
    m_editor = m_env->createFile(QStringLiteral("tools/editor"),
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    QVERIFY(QFile::setPermissions(m_editor, QFile::permissions(m_editor) | QFileDevice::ExeOwner));
    openMainForm();
    QVERIFY(showMainForm());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    showFiles(3);
    m_form->EditorProgram = m_editor;
    // What an earlier case copied must not pass for this one's.
    QGuiApplication::clipboard()->clear();
}

void TestKeyboard::cleanup()
{
    tearDown();
}

QByteArray TestKeyboard::editorArguments() const
{
    QFile record(m_editor + QStringLiteral(".args"));
    return record.open(QIODevice::ReadOnly) ? record.readAll() : QByteArray();
}

void TestKeyboard::loopFirstThenSelect(int selected)
{
    QTest::mouseClick(m_form->FileListBox1->viewport(), Qt::RightButton, {}, QPoint(20, 8));
    QVERIFY(m_form->LoopMode);
    QCOMPARE(m_form->MediaPlayer1->FileName(), path(fileName(0)));
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    m_form->FileListBox1->setItemIndex(selected);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), selected);
}

void TestKeyboard::press(Focus focus, int key, int modifiers)
{
    QWidget *target = focus == OnFiles ? static_cast<QWidget *>(m_form->FileListBox1)
                                       : static_cast<QWidget *>(m_form->DirectoryListBox1);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

void TestKeyboard::addKeyColumns()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("outcome");
}

void TestKeyboard::keyOnSelectedFile_data()
{
    addKeyColumns();
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int keypad = Qt::KeypadModifier;
    // clang-format off
    QTest::newRow("Enter plays once") << int(OnFiles) << int(Qt::Key_Return) << none << int(PlaysOnce);
    QTest::newRow("keypad Enter plays once") << int(OnFiles) << int(Qt::Key_Enter) << keypad << int(PlaysOnce);
    QTest::newRow("Shift+Enter loops") << int(OnFiles) << int(Qt::Key_Return) << shift << int(Loops);
    QTest::newRow("Shift+keypad Enter loops") << int(OnFiles) << int(Qt::Key_Enter) << (shift | keypad) << int(Loops);
    QTest::newRow("context-menu key loops") << int(OnFiles) << int(Qt::Key_Menu) << none << int(Loops);
    QTest::newRow("Ctrl+E opens the editor") << int(OnFiles) << int(Qt::Key_E) << int(Qt::ControlModifier) << int(OpensEditor);
    QTest::newRow("Delete asks, then deletes") << int(OnFiles) << int(Qt::Key_Delete) << none << int(DeletesAfterAsking);
    QTest::newRow("keypad Delete asks, then deletes") << int(OnFiles) << int(Qt::Key_Delete) << keypad << int(DeletesAfterAsking);
    QTest::newRow("Shift+Delete asks, then deletes for good") << int(OnFiles) << int(Qt::Key_Delete) << shift << int(DeletesForGoodAfterAsking);
    QTest::newRow("Ctrl+C copies the file") << int(OnFiles) << int(Qt::Key_C) << int(Qt::ControlModifier) << int(CopiesToClipboard);
    QTest::newRow("F2 opens Rename") << int(OnFiles) << int(Qt::Key_F2) << none << int(OpensRename);
    QTest::newRow("Space stops") << int(OnFiles) << int(Qt::Key_Space) << none << int(Stops);
    // The commands that do not depend on the file list's keys work from the folder list.
    QTest::newRow("Ctrl+E from the folder list") << int(OnFolders) << int(Qt::Key_E) << int(Qt::ControlModifier) << int(OpensEditor);
    QTest::newRow("Delete from the folder list") << int(OnFolders) << int(Qt::Key_Delete) << none << int(DeletesAfterAsking);
    QTest::newRow("Shift+Delete from the folder list") << int(OnFolders) << int(Qt::Key_Delete) << shift << int(DeletesForGoodAfterAsking);
    QTest::newRow("Ctrl+C from the folder list") << int(OnFolders) << int(Qt::Key_C) << int(Qt::ControlModifier) << int(CopiesToClipboard);
    QTest::newRow("F2 from the folder list") << int(OnFolders) << int(Qt::Key_F2) << none << int(OpensRename);
    QTest::newRow("Space from the folder list") << int(OnFolders) << int(Qt::Key_Space) << none << int(Stops);
    // clang-format on
}

void TestKeyboard::keyOnSelectedFile()
{
    QFETCH(int, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, outcome);
    loopFirstThenSelect(1);

    ModalAnswerer answerer;
    if (outcome == DeletesAfterAsking || outcome == DeletesForGoodAfterAsking)
        answerer.answerKey(Qt::Key_Return); // Yes
    if (outcome == OpensRename)
        answerer.answerKey(Qt::Key_Escape);
    press(Focus(focus), key, modifiers);
    QVERIFY(answerer.waitAllAnswered());
    checkOutcome(Outcome(outcome), answerer);
}

void TestKeyboard::keyWithNothingSelected_data()
{
    addKeyColumns();
    const int none = Qt::NoModifier;
    // clang-format off
    QTest::newRow("Enter") << int(OnFiles) << int(Qt::Key_Return) << none << int(LeavesAlone);
    QTest::newRow("Shift+Enter") << int(OnFiles) << int(Qt::Key_Return) << int(Qt::ShiftModifier) << int(LeavesAlone);
    QTest::newRow("context-menu key") << int(OnFiles) << int(Qt::Key_Menu) << none << int(LeavesAlone);
    QTest::newRow("Ctrl+E") << int(OnFiles) << int(Qt::Key_E) << int(Qt::ControlModifier) << int(LeavesAlone);
    QTest::newRow("Delete") << int(OnFiles) << int(Qt::Key_Delete) << none << int(SaysNothingToDelete);
    QTest::newRow("Shift+Delete") << int(OnFiles) << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << int(SaysNothingToDelete);
    QTest::newRow("Ctrl+C") << int(OnFiles) << int(Qt::Key_C) << int(Qt::ControlModifier) << int(LeavesAlone);
    QTest::newRow("Ctrl+Z, nothing deleted") << int(OnFiles) << int(Qt::Key_Z) << int(Qt::ControlModifier) << int(LeavesAlone);
    QTest::newRow("F2") << int(OnFiles) << int(Qt::Key_F2) << none << int(SaysNothingToRename);
    QTest::newRow("Space") << int(OnFiles) << int(Qt::Key_Space) << none << int(Stops);
    // clang-format on
}

void TestKeyboard::keyWithNothingSelected()
{
    QFETCH(int, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, outcome);
    loopFirstThenSelect(-1);

    ModalAnswerer answerer;
    if (outcome == SaysNothingToDelete || outcome == SaysNothingToRename)
        answerer.answerKey(Qt::Key_Return);
    press(Focus(focus), key, modifiers);
    QVERIFY(answerer.waitAllAnswered());
    checkOutcome(Outcome(outcome), answerer);
}

void TestKeyboard::checkOutcome(Outcome outcome, const ModalAnswerer &answerer)
{
    const QString second = path(fileName(1));
    const QString secondInTrash = m_env->homeTrash() + QStringLiteral("/files/") + fileName(1);
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    TMediaPlayer *player = m_form->MediaPlayer1;
    const QList<ModalAnswerer::Seen> &seen = answerer.seen();
    switch (outcome) {
    case PlaysOnce:
    case Loops:
        QCOMPARE(player->FileName(), second);
        QVERIFY(player->isOpen());
        QCOMPARE(m_form->LoopMode, outcome == Loops);
        QCOMPARE(player->Looping(), outcome == Loops);
        QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
        QVERIFY(seen.isEmpty());
        break;
    case OpensEditor:
        QTRY_COMPARE(editorArguments(), QFile::encodeName(second) + '\n');
        // The editor finds the file let go of, as after a double click.
        QVERIFY(!player->isOpen());
        QVERIFY(seen.isEmpty());
        break;
    case DeletesAfterAsking:
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).title, QStringLiteral("Confirm"));
        QCOMPARE(seen.at(0).text, QStringLiteral("Delete %1?").arg(fileName(1)));
        QVERIFY(!QFileInfo::exists(second));
        QCOMPARE(contents(secondInTrash), WavFixture::shortWavBytes());
        QCOMPARE(m_form->FileListBox1->Count(), 2);
        QVERIFY(playbackHalted());
        break;
    case DeletesForGoodAfterAsking:
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).title, QStringLiteral("Confirm"));
        QCOMPARE(seen.at(0).text, QStringLiteral("Delete %1 permanently?").arg(fileName(1)));
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(!QFileInfo::exists(secondInTrash));
        QCOMPARE(m_form->FileListBox1->Count(), 2);
        QVERIFY(playbackHalted());
        break;
    case CopiesToClipboard: {
        QVERIFY(seen.isEmpty());
        QVERIFY(clipboard);
        // The scratch folder's name needs no escaping, so the URL is the path as it is.
        const QByteArray url = "file://" + QFile::encodeName(second);
        const std::unique_ptr<QMimeData> drag(fileDragData(second));
        QCOMPARE(clipboard->data(QStringLiteral("text/uri-list")), url + "\r\n");
        QCOMPARE(clipboard->data(QStringLiteral("text/uri-list")),
            drag->data(QStringLiteral("text/uri-list")));
        QCOMPARE(clipboard->data(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + url);
        // Copying the file is no reason to stop the sound or to touch the file.
        QCOMPARE(player->Mode(), int(mpPlaying));
        QCOMPARE(contents(second), WavFixture::shortWavBytes());
        break;
    }
    case OpensRename:
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).title, QStringLiteral("Rename"));
        QVERIFY(QFileInfo::exists(second));
        QVERIFY(playbackHalted());
        break;
    case Stops:
        QVERIFY(playbackHalted());
        QVERIFY(seen.isEmpty());
        break;
    case LeavesAlone:
        QCOMPARE(player->FileName(), path(fileName(0)));
        QCOMPARE(player->Mode(), int(mpPlaying));
        QVERIFY(m_form->LoopMode);
        QCOMPARE(m_form->FileListBox1->ItemIndex(), -1);
        QVERIFY(m_form->Launcher->ProgramName.isEmpty());
        QVERIFY(seen.isEmpty());
        QVERIFY(!clipboard || !clipboard->hasFormat(QStringLiteral("text/uri-list")));
        QCOMPARE(m_form->FileListBox1->Count(), 3);
        break;
    case SaysNothingToDelete:
    case SaysNothingToRename:
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).title, QStringLiteral("Information"));
        QCOMPARE(seen.at(0).text,
            outcome == SaysNothingToDelete ? QStringLiteral("Nothing to delete!")
                                           : QStringLiteral("Nothing to rename!"));
        // The commands stop playback only once they have a file to act on.
        QCOMPARE(player->Mode(), int(mpPlaying));
        break;
    }
}

void TestKeyboard::failureReachesErrorBoxOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("loopMode");
    // clang-format off
    QTest::newRow("Enter on a damaged file") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    QTest::newRow("Shift+Enter on a damaged file") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true;
    QTest::newRow("context-menu key on a damaged file") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
    // clang-format on
}

void TestKeyboard::failureReachesErrorBoxOnce()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, loopMode);
    m_env->createFile(fileName(1), QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20));
    m_form->LoopMode = !loopMode;
    m_form->FileListBox1->setItemIndex(1);

    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return);
    press(OnFiles, key, modifiers);
    QVERIFY(answerer.waitAllAnswered());
    // One play, one error box: the key does not also reach another path that plays.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Tunewren"));
    QVERIFY(answerer.seen().at(0).text.endsWith(QLatin1Char('.')));
    QVERIFY(!m_form->MediaPlayer1->isOpen());
    QCOMPARE(m_form->LoopMode, loopMode);
}

void TestKeyboard::loopKeyBringsSelectionIntoView()
{
    // A right click can only land on a row on the screen; the key's does too.
    const QByteArray wav = WavFixture::shortWavBytes();
    for (int i = 3; i < 40; ++i)
        m_env->createFile(fileName(i), wav);
    TFileListBox *list = m_form->FileListBox1;
    list->rereadFolder();
    QCOMPARE(list->Count(), 40);
    list->setItemIndex(35);
    list->setTopIndex(0);

    press(OnFiles, Qt::Key_Menu, Qt::NoModifier);

    QCOMPARE(list->ItemIndex(), 35);
    QVERIFY(m_form->LoopMode);
    QCOMPARE(m_form->MediaPlayer1->FileName(), path(fileName(35)));
    QVERIFY(list->TopIndex() > 0);
}

void TestKeyboard::arrowsStillPlayEachFile()
{
    loopFirstThenSelect(0);
    press(OnFiles, Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
    QCOMPARE(m_form->MediaPlayer1->FileName(), path(fileName(1)));
    QVERIFY(!m_form->LoopMode);
}

void TestKeyboard::enterInFolderListStillOpensFolder()
{
    loopFirstThenSelect(1);
    TDirectoryListBox *folders = m_form->DirectoryListBox1;
    for (int row = 0; row < folders->count(); ++row)
        if (folders->item(row)->text() == QStringLiteral("sub"))
            folders->setCurrentRow(row);
    QCOMPARE(folders->currentItem()->text(), QStringLiteral("sub"));

    press(OnFolders, Qt::Key_Return, Qt::NoModifier);

    QCOMPARE(folders->Directory(), path(QStringLiteral("sub")));
    QCOMPARE(m_form->FileListBox1->Directory(), path(QStringLiteral("sub")));
    // Browsing leaves playback alone, whatever the key also means in the file list.
    QCOMPARE(m_form->MediaPlayer1->FileName(), path(fileName(0)));
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
}

void TestKeyboard::f10StillExits()
{
    loopFirstThenSelect(1);
    press(OnFiles, Qt::Key_F10, Qt::NoModifier);
    QVERIFY(!m_form->isVisible());
    QVERIFY(playbackHalted());
}

void TestKeyboard::spaceStaysWithVolumeSelector()
{
    loopFirstThenSelect(1);
    TDriveComboBox *volumes = m_form->DriveComboBox1;
    volumes->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(volumes));

    QTest::keyClick(volumes, Qt::Key_Space);

    QTRY_VERIFY(volumes->view()->isVisible());
    volumes->hidePopup();
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
}

void TestKeyboard::windowKeysStayOutOfModalWindow()
{
    // While a dialog is up the window's keys are the dialog's: none of them may start a
    // command of the main window behind it.
    loopFirstThenSelect(1);
    ModalAnswerer answerer;
    answerer.answer([](QWidget *options) {
        QWidget *focused = options->focusWidget() ? options->focusWidget() : options;
        for (int key : { Qt::Key_F2, Qt::Key_Delete, Qt::Key_Space })
            QTest::keyClick(focused, Qt::Key(key));
        QTest::keyClick(focused, Qt::Key_Delete, Qt::ShiftModifier);
        QTest::keyClick(focused, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Escape);
    });
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(QFileInfo::exists(path(fileName(1))));
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QCOMPARE(m_form->MediaPlayer1->FileName(), path(fileName(0)));
    QVERIFY(editorArguments().isEmpty());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

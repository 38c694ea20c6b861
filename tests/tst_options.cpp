// SPDX-License-Identifier: GPL-3.0-or-later
// The Options command and dialog: layout, what each way of closing stores, the reload of
// the loop flag and editor path after it, and the open-file dialog behind the browse button.
#include "app/mainform/MainForm.h"
#include "platform/controls/RzPanel.h"
#include "platform/controls/SpeedButton.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/OpenDialog.h"
#include "platform/names/NativeName.h"
#include "settings/Options.h"
#include "support/DroppedFileRights.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/Placement.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The comment line, the blank line, the Loop key and the second section are there so that a store
// that touches anything but the Editor value shows up in a byte-for-byte comparison. Loop=1 also
// lets a test see that the loop flag was read again from the file.
const QByteArray kStored
    = "; kept as it is\n[Options]\nLoop=1\nEditor=/old/editor\n\n[Other]\nx=y\n";

// The rows of closeWays_data carry these as int, and closeWays casts them back.
enum CloseWay { OkButton, EnterInEditBox, CancelButton, Escape, CloseBox };

// Gives null when the modal is any other window. The callers use the result at once, so the
// answers must be queued in the order in which the windows open.
TfrmOptions *optionsOf(QWidget *modal)
{
    return qobject_cast<TfrmOptions *>(modal);
}

/// Replaces the edit box's text the way a user does: it is selected as the box gets the
/// focus, so typing replaces it.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    // Typing an empty string sends no key at all, and the selected text would stay. Delete removes
    // the selection instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// The buttons are clicked directly, but Return and Escape go to the edit box, where the focus is
// when a user presses them. This also tests that the box lets both keys through to the dialog.
void closeBy(TfrmOptions *dialog, CloseWay way)
{
    switch (way) {
    case OkButton:
        dialog->BitBtn1->click();
        break;
    case EnterInEditBox:
        // A line edit does not use up Return, so the dialog gets it and presses its default
        // button, which is BitBtn1.
        QTest::keyClick(dialog->EditorPath, Qt::Key_Return);
        break;
    case CancelButton:
        dialog->BitBtn2->click();
        break;
    case Escape:
        QTest::keyClick(dialog->EditorPath, Qt::Key_Escape);
        break;
    case CloseBox:
        dialog->close();
        break;
    }
}

/// Types @p name into the open-file dialog's file name box, as a user does.
void typeFileName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // A failed check in a helper returns from the helper only. The test is marked as failed, but
    // the caller goes on with its next statement.
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, name);
}

// Reads the names straight from the view's model, so it can be polled while the dialog is still
// listing the folder. A dialog without the view gives an empty list.
QStringList listedNames(QFileDialog *dialog)
{
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    if (!list)
        return names;
    // The view shows the children of its root index, the current folder. Counting rows without
    // that index would count the top of the model instead.
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row)
        names << list->model()->index(row, 0, root).data().toString();
    // Sorting makes the comparison independent of the order in which the dialog lists its entries.
    names.sort();
    return names;
}

} // namespace

// Most tests follow one pattern: store a settings file, give the main form values that differ from
// it, queue answers, then call Options1Click. That call returns only after the modal dialog has
// closed, so each answer must be queued beforehand and runs inside the call. Afterwards the test
// checks the file's bytes, the main form's EditorProgram and LoopMode, and which windows were
// seen.
class TestOptions : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void windowAndControls();
    void tabOrderSkipsBrowseButton();
    void editBoxStartsFromFile_data();
    void editBoxStartsFromFile();
    void closeWays_data();
    void closeWays();
    void reloadAfterCancel_data();
    void reloadAfterCancel();
    void emptyEditStoresEmptyValue();
    void editorPathBytesKept_data();
    void editorPathBytesKept();
    void okWithoutChangeWritesNothing_data();
    void okWithoutChangeWritesNothing();
    void unreadableFileReportedOnOpen_data();
    void unreadableFileReportedOnOpen();
    void refusedWriteStillClosesAndReloadsOld();
    void oversizedFileReportedAndKept();
    void browseFillsEditAndRemembersChoice();
    void openDialogShowsProgramsFirst();
    void openDialogRefusesMissingFile();

private:
};

// Qt Test runs this before each test function and again for each data row, so every row starts
// with a main form opened for it alone.
void TestOptions::init()
{
    createEnvironment();
    openMainForm();
}

// Runs after a failed row too, so a check that returns early from a test needs no tidying of its
// own here.
void TestOptions::cleanup()
{
    tearDown();
}

// Each rectangle is relative to the named parent. BitBtn1 at y 8 in RzPanel1, itself at y 90, is
// at y 98 in the dialog. The panel ends at 90 + 49 = 139, the dialog's height, and the two buttons
// leave 121 pixels free on either side of its 427.
void TestOptions::layout_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    // clang-format off
    QTest::newRow("Label1") << "Label1" << "frmOptions" << QRect(56, 16, 297, 16);
    QTest::newRow("EditorPath") << "EditorPath" << "frmOptions" << QRect(56, 40, 265, 24);
    QTest::newRow("sbBrowse") << "sbBrowse" << "frmOptions" << QRect(328, 40, 25, 25);
    QTest::newRow("RzPanel1") << "RzPanel1" << "frmOptions" << QRect(0, 90, 427, 49);
    QTest::newRow("BitBtn1") << "BitBtn1" << "RzPanel1" << QRect(121, 8, 89, 33);
    QTest::newRow("BitBtn2") << "BitBtn2" << "RzPanel1" << QRect(217, 8, 89, 33);
    // clang-format on
}

void TestOptions::layout()
{
    QFETCH(QString, object);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    TfrmOptions dialog(m_form.get());
    // An empty string means the control is where it should be. Otherwise the text describes the
    // problem and becomes the failure message.
    const QString problem = misplacement(&dialog, object, parent, rect);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestOptions::windowAndControls()
{
    TfrmOptions dialog(m_form.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tunewren Options"));
    QCOMPARE(dialog.size(), QSize(427, 139));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(
        !(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.parentWidget(), m_form.get());

    QCOMPARE(
        dialog.Label1->text(), QStringLiteral("WAV Editor Program - Double-click to activate."));
    QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.BitBtn1->Kind(), TBitBtn::bkOK);
    QVERIFY(dialog.BitBtn1->isDefault());
    QCOMPARE(dialog.BitBtn2->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog.BitBtn2->Kind(), TBitBtn::bkCancel);
    QCOMPARE(dialog.RzPanel1->BevelSides(), Qt::Edges(Qt::TopEdge));
    QCOMPARE(dialog.OpenDialog1->Title, QStringLiteral("WAV Editor"));

    QCOMPARE(dialog.sbBrowse->focusPolicy(), Qt::NoFocus);
    QVERIFY(dialog.sbBrowse->text().isEmpty());
    const QSize glyph = dialog.sbBrowse->iconSize();
    QVERIFY2(glyph.width() >= 16 && glyph.width() <= 20 && glyph.height() == glyph.width(),
        qPrintable(QStringLiteral("glyph %1x%2").arg(glyph.width()).arg(glyph.height())));
    const QImage normal = dialog.sbBrowse->icon().pixmap(glyph).toImage();
    const QImage disabled = dialog.sbBrowse->icon().pixmap(glyph, QIcon::Disabled).toImage();
    QVERIFY(!normal.isNull());
    // The picture must really be drawn, and greyed in its disabled twin.
    int opaque = 0;
    // Counts the pixels that are more than half opaque. Over a third of the picture must be, so a
    // 16 by 16 glyph needs at least 86 of its 256 pixels; an icon that failed to load or is nearly
    // transparent falls short.
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x)
            opaque += qAlpha(normal.pixel(x, y)) > 128;
    QVERIFY2(opaque > normal.width() * normal.height() / 3, qPrintable(QString::number(opaque)));
    QVERIFY(normal != disabled);
}

void TestOptions::tabOrderSkipsBrowseButton()
{
    TfrmOptions dialog(m_form.get());
    dialog.show();
    // Without an active window there is no focus widget, and the key clicks below would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.EditorPath));
    // Starting in the edit box, three Tabs must pass OK and Cancel and come back to the box. The
    // return to the start shows that no other control, the browse button included, is in the
    // chain.
    const QList<QWidget *> expected { dialog.BitBtn1, dialog.BitBtn2, dialog.EditorPath };
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestOptions::editBoxStartsFromFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("no settings file") << QByteArray() << "";
    // An empty file column, as in the row before, stands for no settings file at all; the test
    // then stores nothing.
    QTest::newRow("stored path") << QByteArray("[Options]\nEditor=/usr/bin/audacity\n") << "/usr/bin/audacity";
    // The long value checks that neither reading the file nor the edit box cuts a path short.
    QTest::newRow("1100 characters, whole") << "[Options]\nEditor=" + QByteArray(1100, 'p') + "\n" << QString(1100, QLatin1Char('p'));
    // clang-format on
}

void TestOptions::editBoxStartsFromFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    if (!file.isEmpty())
        m_env->storeSettings(file);
    // The edit box starts from the file, not from what the main window holds.
    m_form->EditorProgram = QStringLiteral("/stale");
    QString text;
    QString selected;
    ModalAnswerer answerer;
    // This runs while Options1Click is still waiting on the dialog. The text is copied into locals
    // because the dialog can no longer be asked once the call has returned.
    answerer.answer([&](QWidget *modal) {
        TfrmOptions *dialog = optionsOf(modal);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->EditorPath));
        text = dialog->EditorPath->text();
        selected = dialog->EditorPath->selectedText();
        closeBy(dialog, Escape);
    });
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().value(0).className, QStringLiteral("TfrmOptions"));
    QCOMPARE(text, shown);
    // The whole text is selected when the box gets the focus, which is what lets typed text
    // replace it.
    QCOMPARE(selected, shown);
    // Even after Escape the main form takes the value from the file: "/stale" is gone, and with no
    // file the path is empty.
    QCOMPARE(m_form->EditorProgram, shown);
    // Opening and leaving the dialog must not create a settings file.
    QCOMPARE(QFile::exists(m_env->settingsFile()), !file.isEmpty());
}

void TestOptions::closeWays_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("stores");
    QTest::newRow("OK button") << int(OkButton) << true;
    QTest::newRow("Enter in the edit box") << int(EnterInEditBox) << true;
    QTest::newRow("Cancel button") << int(CancelButton) << false;
    QTest::newRow("Escape") << int(Escape) << false;
    QTest::newRow("close box") << int(CloseBox) << false;
}

void TestOptions::closeWays()
{
    QFETCH(int, way);
    QFETCH(bool, stores);
    m_env->storeSettings(kStored);
    // The spaces at both ends would be lost if either the dialog or the file trimmed them, and the
    // shell characters must pass through as plain text.
    const QString typed = QStringLiteral(" /opt/my editor/run $HOME;`x` ");
    // Both values start out different from the file's, so the checks at the end can pass only if
    // they were really loaded again.
    m_form->LoopMode = false;
    m_form->EditorProgram.clear();
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        TfrmOptions *dialog = optionsOf(modal);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->EditorPath));
        typeInto(dialog->EditorPath, typed);
        closeBy(dialog, CloseWay(way));
    });

    m_form->Options1Click(m_form->Options1);

    QVERIFY(answerer.waitAllAnswered());
    // The dialog is a child of the main form, so one that was merely hidden would pile up there
    // with each use of the command.
    QVERIFY(m_form->findChildren<TfrmOptions *>().isEmpty());
    QByteArray expected = kStored;
    // A value with spaces at its ends is stored in quotes, and EditorProgram below shows that
    // reading takes them off again. Everything around the Editor line must stay as it was.
    if (stores)
        expected.replace("Editor=/old/editor", "Editor=\" /opt/my editor/run $HOME;`x` \"");
    QCOMPARE(m_env->storedSettings(), expected);
    QCOMPARE(m_form->EditorProgram, stores ? typed : QStringLiteral("/old/editor"));
    // The loop flag is reloaded whichever way the dialog closed.
    QCOMPARE(m_form->LoopMode, true);
}

// In each row the flag before is the opposite of the flag expected after, so a reload that did not
// happen fails the test. A missing file, a missing key and text that is not a number all give
// false; 0x10 is read as 16, which is not zero and so gives true.
void TestOptions::reloadAfterCancel_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("loopBefore");
    QTest::addColumn<bool>("loopAfter");
    // clang-format off
    QTest::newRow("no Loop key ends a loop") << QByteArray("[Options]\nEditor=/e\n") << true << false;
    QTest::newRow("no file ends a loop") << QByteArray() << true << false;
    QTest::newRow("hexadecimal Loop") << QByteArray("[Options]\nLoop=0x10\n") << false << true;
    QTest::newRow("Loop not a number") << QByteArray("[Options]\nLoop=true\n") << true << false;
    // clang-format on
}

void TestOptions::reloadAfterCancel()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, loopBefore);
    QFETCH(bool, loopAfter);
    if (!file.isEmpty())
        m_env->storeSettings(file);
    m_form->LoopMode = loopBefore;
    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("Cancel"));
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(m_form->LoopMode, loopAfter);
    // Cancel writes nothing: no file appears where there was none.
    QCOMPARE(m_env->storedSettings(), file.isEmpty() ? QByteArray("<no file>") : file);
}

// Clearing the box is a change like any other: the key stays in the file with an empty value, and
// the old path does not come back on the reload.
void TestOptions::emptyEditStoresEmptyValue()
{
    m_env->storeSettings("[Options]\nEditor=/old/editor\n");
    m_form->EditorProgram = QStringLiteral("/old/editor");
    ModalAnswerer answerer;
    answerer.answer([](QWidget *modal) {
        TfrmOptions *dialog = optionsOf(modal);
        typeInto(dialog->EditorPath, QString());
        closeBy(dialog, OkButton);
    });
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(m_env->storedSettings(), QByteArray("[Options]\nEditor=\n"));
    QVERIFY(m_form->EditorProgram.isEmpty());
}

// The columns are bytes, since a QString column could not tell apart paths that differ only in
// invalid bytes. An empty "entered" or "typedAtEnd" means that step is skipped.
void TestOptions::editorPathBytesKept_data()
{
    QTest::addColumn<QByteArray>("stored"); // the Editor value in the file before
    QTest::addColumn<QByteArray>("entered"); // set in the edit box before OK
    QTest::addColumn<QString>("typedAtEnd"); // then typed after it
    QTest::addColumn<QByteArray>("written"); // the Editor value in the file after

    // clang-format off
    QTest::newRow("invalid byte entered") << QByteArray("/old/editor") << QByteArray("/opt/ed\xff/run") << QString() << QByteArray("/opt/ed\xff/run");
    // The literal is split because a hexadecimal escape takes in every hex digit that follows. The
    // d of "diteur" would otherwise become part of the escape.
    QTest::newRow("Latin-1 name entered") << QByteArray("/old/editor") << QByteArray("/opt/\xe9" "diteur") << QString() << QByteArray("/opt/\xe9" "diteur");
    QTest::newRow("stored invalid byte, typed after") << QByteArray("/opt/ed\xff/run") << QByteArray() << QStringLiteral("2") << QByteArray("/opt/ed\xff/run2");
    // clang-format on
}

// A path in another encoding is bytes like any file name: OK writes them back, not the
// replacement characters the box would otherwise turn them into.
void TestOptions::editorPathBytesKept()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, entered);
    QFETCH(QString, typedAtEnd);
    QFETCH(QByteArray, written);
    m_env->storeSettings("[Options]\nEditor=" + stored + "\n");
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        TfrmOptions *dialog = optionsOf(modal);
        // The bytes must already be intact when the dialog opens, or the later check could not
        // tell a bad read from a bad write.
        QCOMPARE(NativeName::toNative(dialog->EditorPath->text()), stored);
        if (!entered.isEmpty())
            dialog->EditorPath->setText(NativeName::fromNative(entered));
        if (!typedAtEnd.isEmpty()) {
            // Moves the cursor to the end and drops the selection. With the text still selected,
            // typing "2" would replace the path instead of extending it.
            dialog->EditorPath->end(false);
            QTest::keyClicks(dialog->EditorPath, typedAtEnd);
        }
        closeBy(dialog, OkButton);
    });
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(m_env->storedSettings(), "[Options]\nEditor=" + written + "\n");
    QCOMPARE(NativeName::toNative(m_form->EditorProgram), written);
}

// The rows cover two ways of being unchanged: OK pressed at once, and text typed over and then
// restored. In the second the box has been edited, so only comparing its content with what was
// loaded shows that there is nothing to store.
void TestOptions::okWithoutChangeWritesNothing_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no settings file
    QTest::addColumn<QString>("typedBetween"); // typed, then the shown text typed back
    // The Loop line after the long path also shows whether the rest of the file survives.
    const QByteArray longValue = "[Options]\nEditor=/" + QByteArray(5000, 'e') + "\nLoop=1\n";
    QTest::newRow("5,000-character path") << longValue << "";
    QTest::newRow("5,000-character path typed over and back") << longValue << "/other";
    QTest::newRow("no settings file") << QByteArray() << "";
    QTest::newRow("no Editor key") << QByteArray("[Other]\na=b\n") << "";
    // The box starts empty here, so typing it back means deleting "/x". That must not add an empty
    // Editor key to the file.
    QTest::newRow("no Editor key, typed and cleared") << QByteArray("[Other]\na=b\n") << "/x";
    // Any rewrite that put the section or key in a standard form would change these bytes.
    QTest::newRow("hand-written spacing") << QByteArray("[options]\n  editor =  /bin/ed  \n") << "";
}

void TestOptions::okWithoutChangeWritesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typedBetween);
    struct stat before { };
    if (!file.isEmpty()) {
        m_env->storeSettings(file);
        // Taken after the file is stored and before the dialog opens, so that only the dialog's
        // own work can make a difference.
        QCOMPARE(::stat(QFile::encodeName(m_env->settingsFile()).constData(), &before), 0);
    }
    QString shown;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        TfrmOptions *dialog = optionsOf(modal);
        shown = dialog->EditorPath->text();
        if (!typedBetween.isEmpty()) {
            typeInto(dialog->EditorPath, typedBetween);
            typeInto(dialog->EditorPath, shown);
        }
        closeBy(dialog, OkButton);
    });
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    // The Options dialog is the only window: no message appears when there is nothing to write.
    QCOMPARE(answerer.seen().size(), 1);

    QCOMPARE(m_env->storedSettings(), file.isEmpty() ? QByteArray("<no file>") : file);
    if (!file.isEmpty()) {
        // Not even rewritten with the same bytes: the file is the same one, untouched.
        struct stat after { };
        QCOMPARE(::stat(QFile::encodeName(m_env->settingsFile()).constData(), &after), 0);
        // The two checks complement each other. A new file renamed over the old one has another
        // inode number, while writing into the same file keeps the number but changes the
        // modification time.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    QCOMPARE(m_form->EditorProgram, shown);
}

// The setup column names the state the test prepares. The last row is the counterpart to the first
// two: bytes that are not valid UTF-8 are no read error, and they reach the edit box in the form
// NativeName gives them.
void TestOptions::unreadableFileReportedOnOpen_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason"); // empty: no message
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("a folder by that name") << "folder" << "it is a folder" << "";
    QTest::newRow("no permission to read") << "unreadable" << "permission denied" << "";
    QTest::newRow("invalid bytes are read, not reported") << "garbage" << "" << NativeName::fromNative("/bin/\xff" "ed");
    // clang-format on
}

void TestOptions::unreadableFileReportedOnOpen()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    const QByteArray settings = QFile::encodeName(m_env->settingsFile());
    const QByteArray folder = QFile::encodeName(m_env->configHome());
    if (setup == "folder") {
        QVERIFY(QDir().mkdir(m_env->settingsFile()));
    } else if (setup == "garbage") {
        // Invalid bytes stand before the section, inside the value and after it, so the reader has
        // to get past them as well as keep those in the path.
        m_env->storeSettings(QByteArray("\xff\xfe\n[Options]\nEditor=/bin/\xff"
                                        "ed\n\x80"));
    } else {
        m_env->storeSettings(kStored);
        // Mode 0 does not stop root from reading, which is why the dialog is run below with the
        // rights dropped.
        QCOMPARE(::chmod(settings.constData(), 0), 0);
    }
    // The ordinary user the rights are dropped to must get as far as the file.
    QCOMPARE(::chmod(folder.constData(), 0755), 0);
    m_form->EditorProgram = QStringLiteral("/kept");

    QString text;
    ModalAnswerer answerer;
    // The message opens before the Options dialog does, so its answer has to be queued first.
    if (!reason.isEmpty())
        answerer.answerButton(QStringLiteral("OK"));
    answerer.answer([&](QWidget *modal) {
        text = optionsOf(modal)->EditorPath->text();
        // Leaving the box as it is and pressing OK must not replace the file either.
        closeBy(optionsOf(modal), OkButton);
    });
    {
        // The rights are dropped only inside these braces. They must be back before the modes are
        // restored and the file is read again below.
        const DroppedFileRights asUser;
        m_form->Options1Click(m_form->Options1);
    }
    ::chmod(folder.constData(), 0700);
    if (setup == "unreadable")
        ::chmod(settings.constData(), 0600);
    QVERIFY(answerer.waitAllAnswered());

    QCOMPARE(text, shown);
    if (reason.isEmpty()) {
        // One window alone means that neither opening the dialog nor pressing OK brought up a
        // message.
        QCOMPARE(answerer.seen().size(), 1);
    } else {
        // Once, before the dialog takes input, and nothing more when OK is pressed.
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Tunewren"));
        QCOMPARE(answerer.seen().at(0).text,
            QStringLiteral("Cannot read the settings file %1: %2.")
                .arg(m_env->settingsFile(), reason));
        QCOMPARE(answerer.seen().at(1).className, QStringLiteral("TfrmOptions"));
    }
    if (setup == "unreadable")
        QCOMPARE(m_env->storedSettings(), kStored);
    QVERIFY(QFileInfo::exists(m_env->settingsFile()));
}

// Past 1 MiB the settings file is neither read nor rewritten: the user is told where it is
// and why, at start, as the dialog opens and on OK, and the program goes on with defaults.
void TestOptions::oversizedFileReportedAndKept()
{
    // 195,000,000 bytes, far above the limit of 1,048,576.
    const qint64 size = qint64(195) * 1000 * 1000;
    m_env->storeSettings(kStored);
    const QByteArray path = QFile::encodeName(m_env->settingsFile());
    // Growing a file with truncate fills the new part with zero bytes, so the text of kStored
    // stays at the start. A program that read the file regardless would find Loop=1 and the old
    // editor there.
    QCOMPARE(::truncate(path.constData(), size), 0);
    struct stat before { };
    QCOMPARE(::stat(path.constData(), &before), 0);
    const QString reason = QStringLiteral("it is larger (%1 bytes) than the 1 MiB a settings "
                                          "file may be, so it is left as it is and not used")
                               .arg(size);
    const QString cannotRead = QStringLiteral("Cannot read the settings file %1: %2.")
                                   .arg(m_env->settingsFile(), reason);

    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("OK"));
    m_form->EditorProgram = QStringLiteral("/kept");
    // Called directly to repeat what happens at start, now with the oversized file in place.
    // "/kept" must give way to the empty default.
    m_form->FormShow(m_form.get());
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).text, cannotRead);
    QVERIFY(m_form->EditorProgram.isEmpty());

    // Three windows follow one another: the read message as the dialog opens, the dialog itself,
    // and the write message after OK.
    answerer.answerButton(QStringLiteral("OK"));
    answerer.answer([](QWidget *modal) {
        TfrmOptions *dialog = optionsOf(modal);
        typeInto(dialog->EditorPath, QStringLiteral("/new/editor"));
        closeBy(dialog, OkButton);
    });
    answerer.answerButton(QStringLiteral("OK"));
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    // The list of seen windows goes on from the first part: one message from FormShow plus three
    // here, at positions 1 to 3.
    QCOMPARE(answerer.seen().size(), 4);
    QCOMPARE(answerer.seen().at(1).text, cannotRead);
    QCOMPARE(answerer.seen().at(2).className, QStringLiteral("TfrmOptions"));
    QCOMPARE(answerer.seen().at(3).text,
        QStringLiteral("Unable to write to %1: %2.").arg(m_env->settingsFile(), reason));
    // The path typed in the dialog is not kept in memory either. The reload after the refused
    // write finds no usable file and sets the defaults.
    QVERIFY(m_form->EditorProgram.isEmpty());
    QVERIFY(!m_form->LoopMode);

    struct stat after { };
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QFile file(m_env->settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads only the beginning: the stored text and then 16 of the zero bytes added by truncate.
    // With the unchanged size, inode and time this shows that the file was left alone.
    QCOMPARE(file.read(kStored.size() + 16), kStored + QByteArray(16, '\0'));
}

void TestOptions::refusedWriteStillClosesAndReloadsOld()
{
    m_env->storeSettings(kStored);
    const QByteArray folder = QFile::encodeName(m_env->configHome());
    // Readable by everyone, writable by nobody but its owner, root.
    QCOMPARE(::chmod(folder.constData(), 0555), 0);
    // The file itself may be written by anyone, so the refusal can come only from the folder,
    // where no new file can be created.
    QCOMPARE(::chmod(QFile::encodeName(m_env->settingsFile()).constData(), 0666), 0);
    m_form->EditorProgram.clear();
    ModalAnswerer answerer;
    answerer.answer([](QWidget *modal) {
        TfrmOptions *dialog = optionsOf(modal);
        typeInto(dialog->EditorPath, QStringLiteral("/new/editor"));
        closeBy(dialog, OkButton);
    });
    // Queued after the dialog's answer, because this message appears only once OK has tried to
    // write.
    answerer.answerButton(QStringLiteral("OK"));
    {
        const DroppedFileRights asUser;
        m_form->Options1Click(m_form->Options1);
    }
    ::chmod(folder.constData(), 0700);

    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Tunewren"));
    QCOMPARE(answerer.seen().at(1).text,
        QStringLiteral("Unable to write to %1: permission denied.").arg(m_env->settingsFile()));
    QVERIFY(m_form->findChildren<TfrmOptions *>().isEmpty());
    QCOMPARE(m_env->storedSettings(), kStored);
    // The main form goes back to what the file holds, not to the path that could not be stored. It
    // was cleared before, so the value must have been read again.
    QCOMPARE(m_form->EditorProgram, QStringLiteral("/old/editor"));
    QCOMPARE(m_form->LoopMode, true);
}

void TestOptions::browseFillsEditAndRemembersChoice()
{
    const QString first = m_env->createFile(QStringLiteral("tools/first editor"), "#!/bin/sh\n");
    const QString second = m_env->createFile(QStringLiteral("other/second"), "#!/bin/sh\n");
    for (const QString &program : { first, second })
        QVERIFY(
            QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));

    QStringList offered; // what each run of the open-file dialog starts with
    QStringList editText; // the edit box after each run
    ModalAnswerer answerer;
    // The click runs the open-file dialog modally, so the answer queued next is given while this
    // one is still inside the click.
    const auto browse = [&](QWidget *modal) { optionsOf(modal)->sbBrowse->click(); };
    const auto choose = [&](const QString &file) {
        // The name is captured by value because the parameter is gone by the time the answer runs.
        // The lists captured by reference outlive every answer.
        return [&, file](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            offered << dialog->selectedFiles().value(0);
            typeFileName(dialog, file);
            // QFileDialog makes accept protected, while QDialog has it public, so the call goes
            // through the base class.
            static_cast<QDialog *>(dialog)->accept();
        };
    };
    // The answers alternate between the Options dialog and the open-file dialog, for three runs:
    // choose the first program, cancel, choose the second. Each time the Options dialog is back on
    // top, its edit box is recorded before the next browse.
    answerer.answer(browse);
    answerer.answer(choose(first));
    answerer.answer([&](QWidget *modal) {
        editText << optionsOf(modal)->EditorPath->text();
        browse(modal);
    });
    // Cancelling must leave the edit box alone and must not make the dialog forget the earlier
    // choice.
    answerer.answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        offered << dialog->selectedFiles().value(0);
        dialog->reject();
    });
    answerer.answer([&](QWidget *modal) {
        editText << optionsOf(modal)->EditorPath->text();
        browse(modal);
    });
    answerer.answer(choose(second));
    answerer.answer([&](QWidget *modal) {
        editText << optionsOf(modal)->EditorPath->text();
        closeBy(optionsOf(modal), OkButton);
    });
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());

    QCOMPARE(offered.size(), 3);
    // Before any choice there is no file to offer. Depending on the dialog's state Qt may report
    // nothing or the current folder, so both are accepted.
    QVERIFY2(
        offered.at(0).isEmpty() || QFileInfo(offered.at(0)).isDir(), qPrintable(offered.at(0)));
    QCOMPARE(offered.at(1), first);
    // The third run still starts with the first program, although the run between was cancelled.
    QCOMPARE(offered.at(2), first);
    QCOMPARE(editText, (QStringList { first, first, second }));
    QCOMPARE(m_form->EditorProgram, second);

    // A new Options dialog starts with no choice remembered.
    offered.clear();
    // The stored editor is now the second program, in the folder "other", but a new dialog must
    // start browsing in the current folder, not in that one.
    answerer.answer(browse);
    answerer.answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        offered << dialog->directory().absolutePath();
        dialog->reject();
    });
    answerer.answerButton(QStringLiteral("Cancel"));
    m_form->Options1Click(m_form->Options1);
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(offered, QStringList { FolderPath::current() });
}

void TestOptions::openDialogShowsProgramsFirst()
{
    m_env->createFolder(QStringLiteral("folder"));
    const QString program = m_env->createFile(QStringLiteral("program"), "#!/bin/sh\n");
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    m_env->createFile(QStringLiteral("notes.txt"), "text");

    TOpenDialog open(m_form.get());
    open.Title = QStringLiteral("WAV Editor");
    // The order of the calls is the order in the file-type list, and the first filter is the one
    // in force when the dialog opens.
    open.addFilter(QStringLiteral("Program Files"), ofPrograms);
    open.addFilter(QStringLiteral("All Files"), ofAllFiles);

    QString title;
    QStringList entries;
    QStringList programs;
    QStringList all;
    ModalAnswerer answerer;
    // Looks at the dialog, then always closes it, so that a failed look cannot hang the test.
    const auto look = [&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        QVERIFY(dialog->defaultSuffix().isEmpty());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        for (int i = 0; i < types->count(); ++i)
            entries << types->itemText(i);
        // Qt lists the folder in the background, so the names are polled until they are complete.
        // Under the first filter the folder stays visible for browsing, and notes.txt, which is
        // given no execute permission, is left out.
        QTRY_COMPARE(listedNames(dialog), (QStringList { "folder", "program" }));
        programs = listedNames(dialog);
        // The user picks the second entry of the file-type list.
        QTest::keyClick(types, Qt::Key_Down);
        // The longer list also arrives late. Waiting for three entries comes first, and the names
        // themselves are compared after the dialog has closed.
        QTRY_COMPARE(listedNames(dialog).size(), 3);
        all = listedNames(dialog);
    };
    answerer.answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        look(dialog);
        dialog->reject();
    });
    QVERIFY(!open.Execute());
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(title, QStringLiteral("WAV Editor"));
    QCOMPARE(entries, (QStringList { "Program Files", "All Files" }));
    QCOMPARE(programs, (QStringList { "folder", "program" }));
    QCOMPARE(all, (QStringList { "folder", "notes.txt", "program" }));
    // A rejected dialog returns false from Execute and leaves no file name behind, even though
    // files were listed.
    QVERIFY(open.FileName().isEmpty());
}

void TestOptions::openDialogRefusesMissingFile()
{
    const QString existing = m_env->createFile(QStringLiteral("editor"), "#!/bin/sh\n");
    QVERIFY(QFile::setPermissions(existing, QFile::permissions(existing) | QFileDevice::ExeOwner));
    TOpenDialog open(m_form.get());
    open.addFilter(QStringLiteral("All Files"), ofAllFiles);
    bool stayedOpen = false;
    ModalAnswerer answerer;
    answerer.answer([](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // One letter short of the existing "editor", so the name matches no file in the folder.
        typeFileName(dialog, QStringLiteral("editr"));
        static_cast<QDialog *>(dialog)
            ->accept(); // the dialog warns; the next answer closes the warning
    });
    // The warning opens inside the accept call above, so this key press closes it before that call
    // returns.
    answerer.answerKey(Qt::Key_Return);
    answerer.answer([&](QWidget *modal) {
        // The next modal window must be the open-file dialog again. If it had accepted the missing
        // file, it would be closed by now and this answer would have no window to act on.
        stayedOpen = qobject_cast<QFileDialog *>(modal) != nullptr;
        modal->close();
    });
    QVERIFY(!open.Execute());
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(stayedOpen);
    QVERIFY(open.FileName().isEmpty());
}

// The test class is declared in a .cpp file with Q_OBJECT, so the code that moc generates for it
// has to be included below.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"

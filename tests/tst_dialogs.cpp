// SPDX-License-Identifier: GPL-3.0-or-later
// Message dialogs and modal windows: captions, buttons and the results each answer gives,
// and the folder the open-file dialog starts in.
#include "platform/errors/Exception.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageDialog.h"
#include "platform/forms/OpenDialog.h"
#include "support/ModalActions.h"
#include "support/ModalAnswerer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>

// Checks what message boxes, modal forms and the open-file dialog return for each way of closing
// them. Every test queues its answers on a ModalAnswerer first and then makes the blocking call,
// so the answers run inside that call while the window is open. Anything measured on the window is
// copied into locals there, because the window may be gone when the call returns. TwoButtonForm
// provides a small form for the tests of TForm and TBitBtn, while the open-dialog test sets up its
// own home and current folder.
class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageDialog_data();
    void messageDialog();
    void letterKeys_data();
    void letterKeys();
    void iconBesideText_data();
    void iconBesideText();
    void formResults_data();
    void formResults();
    void okSetsResultBeforeItsHandler();
    void failingOkHandlerStillCloses();
    void openDialogStartsInTheCurrentFolder_data();
    void openDialogStartsInTheCurrentFolder();
};

namespace {

// kind is captured by value because the answer runs later, when this function has long returned.
void queue(ModalAnswerer &answerer, ModalAction kind)
{
    answerer.answer([kind](QWidget *modal) { act(modal, kind); });
}

} // namespace

// Results are written as plain numbers: 1 for OK, 2 for Cancel, 6 for Yes, 7 for No. Esc presses a
// button, OK in a plain box and No in a question, whereas the close box gives 2 even where no
// Cancel button exists.
void TestDialogs::messageDialog_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("result");
    // clang-format off
    QTest::newRow("information OK") << int(mtInformation) << int(ClickFirst) << "Information" << 1;
    QTest::newRow("information Enter") << int(mtInformation) << int(PressEnter) << "Information" << 1;
    QTest::newRow("information Esc") << int(mtInformation) << int(PressEscape) << "Information" << 1;
    QTest::newRow("information close box") << int(mtInformation) << int(CloseBox) << "Information" << 2;
    QTest::newRow("error Enter") << int(mtError) << int(PressEnter) << "Error" << 1;
    QTest::newRow("error close box") << int(mtError) << int(CloseBox) << "Error" << 2;
    QTest::newRow("confirm Yes") << int(mtConfirmation) << int(ClickFirst) << "Confirm" << 6;
    QTest::newRow("confirm No") << int(mtConfirmation) << int(ClickSecond) << "Confirm" << 7;
    QTest::newRow("confirm Enter is Yes") << int(mtConfirmation) << int(PressEnter) << "Confirm" << 6;
    QTest::newRow("confirm Esc is No") << int(mtConfirmation) << int(PressEscape) << "Confirm" << 7;
    QTest::newRow("confirm close box") << int(mtConfirmation) << int(CloseBox) << "Confirm" << 2;
    // clang-format on
}

void TestDialogs::messageDialog()
{
    QFETCH(int, type);
    QFETCH(int, answer);
    QFETCH(QString, caption);
    QFETCH(int, result);
    ModalAnswerer answerer;
    QStringList buttonTexts;
    // The captions have to be collected before act() closes the box.
    answerer.answer([&](QWidget *modal) {
        for (auto *button : buttonsLeftToRight(modal))
            buttonTexts << button->text();
        act(modal, ModalAction(answer));
    });

    const int got = MessageDlg(QStringLiteral("Delete a.wav?"), TMsgDlgType(type));
    QCOMPARE(got, result);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, caption);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Delete a.wav?"));
    const QStringList expected
        = type == mtConfirmation ? QStringList { "&Yes", "&No" } : QStringList { "OK" };
    QCOMPARE(buttonTexts, expected);
}

// A bare letter and the same letter with Shift or Alt must give the same answer. Ctrl is the
// modifier that must not.
void TestDialogs::letterKeys_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");
    const int none = Qt::NoModifier;
    // clang-format off
    QTest::newRow("Y is Yes") << int(mtConfirmation) << int(Qt::Key_Y) << none << 6;
    QTest::newRow("N is No") << int(mtConfirmation) << int(Qt::Key_N) << none << 7;
    QTest::newRow("Shift+Y is Yes") << int(mtConfirmation) << int(Qt::Key_Y) << int(Qt::ShiftModifier) << 6;
    QTest::newRow("Shift+N is No") << int(mtConfirmation) << int(Qt::Key_N) << int(Qt::ShiftModifier) << 7;
    QTest::newRow("Alt+Y is Yes") << int(mtConfirmation) << int(Qt::Key_Y) << int(Qt::AltModifier) << 6;
    QTest::newRow("Alt+N is No") << int(mtConfirmation) << int(Qt::Key_N) << int(Qt::AltModifier) << 7;
    // Keys that answer nothing leave the question open (result 0 here); its close box
    // then ends it with Cancel.
    QTest::newRow("Ctrl+N answers nothing") << int(mtConfirmation) << int(Qt::Key_N) << int(Qt::ControlModifier) << 0;
    QTest::newRow("another letter answers nothing") << int(mtConfirmation) << int(Qt::Key_X) << none << 0;
    QTest::newRow("N in an information answers nothing") << int(mtInformation) << int(Qt::Key_N) << none << 0;
    // clang-format on
}

void TestDialogs::letterKeys()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        // Sends the key where a real key press would go, to the widget with the focus, or to the
        // box itself if none has it.
        QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // An answer may come a moment later (a button's Alt shortcut animates its click);
        // a key that answers nothing has no such way to close the question.
        const QPointer<QWidget> question(modal);
        // Rows that expect 0 skip the wait altogether. The pointer is tested first because it
        // turns null if the box is deleted while waiting.
        if (result != 0 && QTest::qWaitFor([&] { return !question || !question->isVisible(); }))
            return;
        // A key that should have answered but did not also ends up here. Closing the box then
        // yields Cancel, so the comparison below fails and the test does not hang.
        QVERIFY(question && question->isVisible());
        question->close();
    });
    QCOMPARE(MessageDlg(QStringLiteral("Delete a.wav?"), TMsgDlgType(type)),
        result != 0 ? result : int(mrCancel));
}

// A short text leaves the box room to spare and a long one fills it; the label has to stay close
// to the icon in both cases.
void TestDialogs::iconBesideText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("short question") << int(mtConfirmation) << QStringLiteral("Delete?");
    QTest::newRow("short information") << int(mtInformation) << QStringLiteral("Done!");
    QTest::newRow("long error") << int(mtError) << QStringLiteral("Unable to move /home/someone/recordings/a.wav to " "/media/stick/songs/a.wav: the volume is full");
    // clang-format on
}

void TestDialogs::iconBesideText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QRect icon;
    QRect label;
    int spacing = -1;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        // Both labels are found by object name and measured while the box is open. Their
        // rectangles share a coordinate system only if the two have the same parent.
        icon = modal->findChild<QLabel *>(QStringLiteral("MessageIcon"))->geometry();
        label = modal->findChild<QLabel *>(QStringLiteral("MessageText"))->geometry();
        spacing = modal->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
        act(modal, PressEscape);
    });
    MessageDlg(text, TMsgDlgType(type));
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY2(label.left() > icon.right(), "the text starts left of the icon's edge");
    // QRect::right() is the last pixel inside, hence the extra 1: an icon at 0 to 31 and a text
    // starting at 38 give 38 - 31 - 1 = 6 pixels.
    const int gap = label.left() - icon.right() - 1;
    // A style may report -1 for this spacing when it has no single value; the limit is then 6.
    QVERIFY2(gap <= qMax(spacing, 6),
        qPrintable(QStringLiteral("%1 px between the icon and the text").arg(gap)));
}

namespace {

// OK stands left of Cancel, which is what makes them the first and second button for ClickFirst
// and ClickSecond. Both belong to the form as their parent, so ok is valid only as long as the
// form. Without the call to setCancelButton() Escape has no button to press.
class TwoButtonForm : public TForm {
public:
    explicit TwoButtonForm(bool withCancel)
        : TForm(nullptr)
    {
        setClientSize(200, 80);
        ok = new TBitBtn(this, TBitBtn::bkOK);
        ok->setGeometry(10, 40, 89, 33);
        if (withCancel) {
            auto *cancel = new TBitBtn(this, TBitBtn::bkCancel);
            cancel->setGeometry(104, 40, 89, 33);
            setCancelButton(cancel);
        }
    }
    TBitBtn *ok;
};

} // namespace

// The last row shows that closing the window counts as Cancel, 2, even on a form that has no such
// button.
void TestDialogs::formResults_data()
{
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("OK button") << true << int(ClickFirst) << 1;
    QTest::newRow("Cancel button") << true << int(ClickSecond) << 2;
    QTest::newRow("Enter") << true << int(PressEnter) << 1;
    QTest::newRow("Escape") << true << int(PressEscape) << 2;
    QTest::newRow("close box") << true << int(CloseBox) << 2;
    QTest::newRow("close box without Cancel") << false << int(CloseBox) << 2;
}

void TestDialogs::formResults()
{
    QFETCH(bool, withCancel);
    QFETCH(int, answer);
    QFETCH(int, result);
    TwoButtonForm form(withCancel);
    ModalAnswerer answerer;
    queue(answerer, ModalAction(answer));
    QCOMPARE(form.ShowModal(), result);
    // The result has to remain readable from the form after it has closed.
    QCOMPARE(form.ModalResult(), result);
}

void TestDialogs::okSetsResultBeforeItsHandler()
{
    // Escape on a window without a cancel button does nothing; OK then closes it.
    TwoButtonForm form(false);
    // -1 is no dialog result, so it would show that the handler never ran.
    int resultSeenByHandler = -1;
    form.ok->OnClick = [&] { resultSeenByHandler = form.ModalResult(); };
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Escape);
    // This answer closes nothing; it only checks that the form is still there after Escape, before
    // Return is sent.
    answerer.answer([](QWidget *modal) { QVERIFY(modal->isVisible()); });
    answerer.answerKey(Qt::Key_Return);
    QCOMPARE(form.ShowModal(), 1);
    QCOMPARE(resultSeenByHandler, 1);
}

// The exception must not leave ShowModal(). It is shown in an error box on top of the form, and
// the form still closes with the result of OK.
void TestDialogs::failingOkHandlerStillCloses()
{
    TwoButtonForm form(true);
    form.ok->OnClick = [] { throw Exception(QStringLiteral("Unable to write to tunewren.ini")); };
    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("OK"));
    answerer.answerKey(Qt::Key_Return); // the error box
    QCOMPARE(form.ShowModal(), 1);
    QCOMPARE(answerer.seen().size(), 2);
    // The box adds a full stop to the exception's text, which has none when thrown.
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Unable to write to tunewren.ini."));
}

// A relative last choice is resolved against the program's current folder, music, so tools/editor
// leads to music/tools.
void TestDialogs::openDialogStartsInTheCurrentFolder_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("lastChoice");
    QTest::addColumn<QString>("startFolder"); // under the scratch folder
    // clang-format off
    QTest::newRow("current folder") << false << QString() << "music";
    QTest::newRow("current folder deleted: home folder") << true << QString() << "home";
    QTest::newRow("relative last choice: beside it") << false << QStringLiteral("tools/editor") << "music/tools";
    // clang-format on
}

void TestDialogs::openDialogStartsInTheCurrentFolder()
{
    QFETCH(bool, deleted);
    QFETCH(QString, lastChoice);
    QFETCH(QString, startFolder);
    TestEnvironment env;
    const QString home = env.createFolder(QStringLiteral("home"));
    const QByteArray oldHome = qgetenv("HOME");
    // Set up before HOME is changed, so the old value comes back on every way out, including a
    // failed check.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    qputenv("HOME", QFile::encodeName(home));
    const QString music = env.createFolder(QStringLiteral("music"));
    env.createFile(QStringLiteral("music/tools/editor"));
    FolderPath::makeCurrent(music);
    // The process itself stays at the root while the program shows a folder.
    QCOMPARE(QDir::currentPath(), QStringLiteral("/"));
    // Removed only after it was made the current folder, so the dialog has to find out by itself
    // that the folder is gone.
    if (deleted)
        QVERIFY(QDir(music).removeRecursively());

    QWidget owner;
    TOpenDialog open(&owner);
    open.addFilter(QStringLiteral("All files"), ofAllFiles);
    open.setFileName(lastChoice);
    QString offered;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        // Read while the dialog is open; reject() then closes it, and Execute() must report that
        // nothing was chosen.
        offered = dialog->directory().absolutePath();
        dialog->reject();
    });
    QVERIFY(!open.Execute());
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(offered, env.path() + QLatin1Char('/') + startFolder);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

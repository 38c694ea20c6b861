// Message dialogs and modal windows: captions, buttons and the results each answer gives.
#include "platform/errors/Exception.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageDialog.h"
#include "support/ModalActions.h"
#include "support/ModalAnswerer.h"

#include <QPushButton>
#include <QTest>

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageDialog_data();
    void messageDialog();
    void formResults_data();
    void formResults();
    void okSetsResultBeforeItsHandler();
    void failingOkHandlerStillCloses();
};

namespace {

void queue(ModalAnswerer &answerer, ModalAction kind)
{
    answerer.answer([kind](QWidget *modal) { act(modal, kind); });
}

} // namespace

void TestDialogs::messageDialog_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("result");
    QTest::newRow("information OK") << int(mtInformation) << int(ClickFirst) << "Information" << 1;
    QTest::newRow("information Enter")
        << int(mtInformation) << int(PressEnter) << "Information" << 1;
    QTest::newRow("information Esc")
        << int(mtInformation) << int(PressEscape) << "Information" << 1;
    QTest::newRow("information close box")
        << int(mtInformation) << int(CloseBox) << "Information" << 2;
    QTest::newRow("error Enter") << int(mtError) << int(PressEnter) << "Error" << 1;
    QTest::newRow("error close box") << int(mtError) << int(CloseBox) << "Error" << 2;
    QTest::newRow("confirm Yes") << int(mtConfirmation) << int(ClickFirst) << "Confirm" << 6;
    QTest::newRow("confirm No") << int(mtConfirmation) << int(ClickSecond) << "Confirm" << 7;
    QTest::newRow("confirm Enter is Yes")
        << int(mtConfirmation) << int(PressEnter) << "Confirm" << 6;
    QTest::newRow("confirm Esc is No") << int(mtConfirmation) << int(PressEscape) << "Confirm" << 7;
    QTest::newRow("confirm close box") << int(mtConfirmation) << int(CloseBox) << "Confirm" << 2;
}

void TestDialogs::messageDialog()
{
    QFETCH(int, type);
    QFETCH(int, answer);
    QFETCH(QString, caption);
    QFETCH(int, result);
    ModalAnswerer answerer;
    QStringList buttonTexts;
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

namespace {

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
    QCOMPARE(form.ModalResult(), result);
}

void TestDialogs::okSetsResultBeforeItsHandler()
{
    // Escape on a window without a cancel button does nothing; OK then closes it.
    TwoButtonForm form(false);
    int resultSeenByHandler = -1;
    form.ok->OnClick = [&] { resultSeenByHandler = form.ModalResult(); };
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Escape);
    answerer.answer([](QWidget *modal) { QVERIFY(modal->isVisible()); });
    answerer.answerKey(Qt::Key_Return);
    QCOMPARE(form.ShowModal(), 1);
    QCOMPARE(resultSeenByHandler, 1);
}

void TestDialogs::failingOkHandlerStillCloses()
{
    TwoButtonForm form(true);
    form.ok->OnClick = [] { throw Exception(QStringLiteral("Unable to write to tunewren.ini")); };
    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("OK"));
    answerer.answerKey(Qt::Key_Return); // the error box
    QCOMPARE(form.ShowModal(), 1);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Unable to write to tunewren.ini."));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

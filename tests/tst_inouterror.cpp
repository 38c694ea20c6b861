// SPDX-License-Identifier: GPL-3.0-or-later
// The file error's code and message, as the user reads them in the error box.
#include "platform/errors/EInOutError.h"
#include "support/ModalAnswerer.h"
#include "support/TestEnvironment.h"

#include "platform/forms/Application.h"
#include "platform/forms/EventGuard.h"

#include <QMessageBox>
#include <QTest>

#include <cerrno>

// Checks how file errors become text for the user, in three data-driven tests. The first builds an
// error from a code and reads its message; the second starts from an errno value and a path and
// checks the code and message that result. The last throws an exception inside guarded() and
// compares the error box with the thrown text. Each test slot runs once per row of the slot with
// the same name plus _data, so a new case needs only a new row.
class TestInOutError : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageForCode_data();
    void messageForCode();
    void fromErrno_data();
    void fromErrno();
    void errorBoxAddsFullStopAlways_data();
    void errorBoxAddsFullStopAlways();
};

void TestInOutError::messageForCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Invalid filename";
    QTest::newRow("4") << 4 << "Too many open files";
    QTest::newRow("5") << 5 << "File access denied";
    QTest::newRow("100") << 100 << "Read beyond end of file";
    QTest::newRow("101") << 101 << "Disk full";
    QTest::newRow("106") << 106 << "Invalid numeric input";
    // Codes with no wording of their own fall back to a text that carries the number.
    QTest::newRow("32") << 32 << "I/O error 32";
    QTest::newRow("21") << 21 << "I/O error 21";
}

void TestInOutError::messageForCode()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    const EInOutError error(code);
    QCOMPARE(error.ErrorCode(), code);
    QCOMPARE(error.message(), message);
}

void TestInOutError::fromErrno_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<bool>("parentExists");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("missing file") << ENOENT << true << 2 << "File not found";
    // Same errno as the row above, so only the path can turn code 2 into 3.
    QTest::newRow("missing folder on the way") << ENOENT << false << 3 << "Invalid filename";
    QTest::newRow("not a folder on the way") << ENOTDIR << true << 3 << "Invalid filename";
    QTest::newRow("too many files") << EMFILE << true << 4 << "Too many open files";
    QTest::newRow("too many files system-wide") << ENFILE << true << 4 << "Too many open files";
    QTest::newRow("access") << EACCES << true << 5 << "File access denied";
    QTest::newRow("permission") << EPERM << true << 5 << "File access denied";
    // It is too easy to let the number pick the row: EIO is 5 but is no refused access.
    QTest::newRow("EIO is not access denied") << EIO << true << EIO << "I/O error 5";
    // The expected texts spell out Linux errno numbers: ENETDOWN is 100 there, a code that
    // messageForCode maps to "Read beyond end of file".
    QTest::newRow("ENETDOWN is not read beyond end") << ENETDOWN << true << ENETDOWN << "I/O error 100";
    QTest::newRow("ENETUNREACH is not disk full") << ENETUNREACH << true << ENETUNREACH << "I/O error 101";
    QTest::newRow("ENOSPC") << ENOSPC << true << ENOSPC << "I/O error 28";
    QTest::newRow("ESRCH is not a missing file") << ESRCH << true << ESRCH << "I/O error 3";
    // clang-format on
}

void TestInOutError::fromErrno()
{
    QFETCH(int, err);
    QFETCH(bool, parentExists);
    QFETCH(int, code);
    QFETCH(QString, message);
    TestEnvironment env;
    // Neither gone.wav nor the folder "no" is created here, so the second path lacks its parent as
    // well.
    const QString path = parentExists ? env.path() + "/gone.wav" : env.path() + "/no/gone.wav";
    const EInOutError error = EInOutError::fromErrno(err, path);
    QCOMPARE(error.ErrorCode(), code);
    // The code alone can't tell the cases apart: EACCES and EIO both give 5, and only the message
    // differs.
    QCOMPARE(error.message(), message);
}

void TestInOutError::errorBoxAddsFullStopAlways_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("plain") << "File not found" << "File not found.";
    // The stop is added without a look at the last character, so a message ending in one shows
    // two.
    QTest::newRow("already a full stop") << "Couldn't." << "Couldn't..";
    QTest::newRow("exclamation") << "Oops!" << "Oops!.";
    QTest::newRow("empty") << "" << ".";
    // clang-format on
}

void TestInOutError::errorBoxAddsFullStopAlways()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    TApplication::setTitle(QStringLiteral("Tunewren"));
    ModalAnswerer answerer;
    // The answer is set up before the throw, since a modal box holds up guarded() until it is
    // closed.
    answerer.answerKey(Qt::Key_Return);
    bool after = false;
    guarded([&] {
        throw Exception(message);
        after = true;
    });
    QVERIFY(!after);
    // Also guards the first() calls below, which need a non-empty list.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Tunewren"));
    QCOMPARE(answerer.seen().first().text, shown);
}

QTEST_MAIN(TestInOutError)
#include "tst_inouterror.moc"

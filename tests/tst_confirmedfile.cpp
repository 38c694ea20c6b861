// SPDX-License-Identifier: GPL-3.0-or-later
// Rename, Move and Copy act only on the file the user confirmed. While the dialog or the
// "Replace …?" question is open, another program renames the file away and puts another
// under its name (or swaps the file to be replaced): the command then touches neither and
// says so. And a copy onto a name that is a folder is refused before any question.
#include "app/mainform/MainForm.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/Application.h"
#include "support/FileCommandAnswers.h"
#include "support/FileContents.h"
#include "support/ModalActions.h"
#include "support/ModalAnswerer.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

// The three contents differ, so a comparison at the end tells which file now stands at a path, not
// just that there is one.
const QByteArray kChosen = "the recording the user chose";
const QByteArray kNewcomer = "another program's file";
const QByteArray kOldCopy = "an older recording of that name";

// A failed check in here marks the test as failed but returns from this helper alone; the caller
// carries on. The bytes may still be buffered after write(), and are flushed when the QFile is
// destroyed on return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// What another program does meanwhile: the file at @p path goes to "away-" + its name in
/// the same folder, and a new one takes its name.
void swapFile(const QString &path)
{
    const QFileInfo info(path);
    // For /x/a.wav the old file ends up at /x/away-a.wav. QFile::rename() does not overwrite, so a
    // path can be swapped just once per test.
    QVERIFY(QFile::rename(path, info.path() + QStringLiteral("/away-") + info.fileName()));
    writeFile(path, kNewcomer);
}

} // namespace

// Drives the real menu actions of a main form while queued answers play the user and the other
// program. Each test lays out files in a scratch folder, selects the first list entry, queues one
// answer per expected dialog and then triggers the action. Afterwards it compares the last message
// and the contents of the files involved.
class TestConfirmedFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileSwappedWhileDeciding_data();
    void fileSwappedWhileDeciding();
    void copyOntoFolderRefused();
};

void TestConfirmedFile::fileSwappedWhileDeciding_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("otherVolume");
    QTest::addColumn<bool>("existing"); // a file of that name is in the destination
    QTest::addColumn<QString>("swapped"); // "source" or "replaced"
    // clang-format off
    QTest::newRow("Rename") << "Rename" << false << false << "source";
    QTest::newRow("Move") << "Move" << false << false << "source";
    QTest::newRow("Move to another volume") << "Move" << true << false << "source";
    QTest::newRow("Copy") << "Copy" << false << false << "source";
    QTest::newRow("Copy, source swapped at the Replace question") << "Copy" << false << true << "source";
    QTest::newRow("Copy, the file to replace swapped at the question") << "Copy" << false << true << "replaced";
    // clang-format on
}

void TestConfirmedFile::fileSwappedWhileDeciding()
{
    QFETCH(QString, command);
    QFETCH(bool, otherVolume);
    QFETCH(bool, existing);
    QFETCH(QString, swapped);

    TestEnvironment env;
    QDir::setCurrent(env.path());
    const QString source = env.createFile(QStringLiteral("a.wav"), kChosen);
    const QString other = env.createFolder(QStringLiteral("other"));
    // Declared after env, so it is destroyed before the scratch folder it sits in.
    std::unique_ptr<ScratchMount> mount;
    if (otherVolume) {
        // Mounted over "other" before anything is written there, as a mount hides what the folder
        // held.
        mount = std::make_unique<ScratchMount>(other, 1 << 20);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
    }
    const QString destination = other + QStringLiteral("/a.wav");
    if (existing)
        writeFile(destination, kOldCopy);

    TMainForm form;
    TApplication::setMainForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FileListBox1->rereadFolder();
    // Picks a.wav, the one file this test has put in the current folder.
    form.FileListBox1->setItemIndex(0);

    // The answers are queued in the order in which the dialogs open, and before trigger(), because
    // the command's dialogs wait for an answer.
    ModalAnswerer answerer;
    const bool atQuestion = existing;
    if (command == QLatin1String("Rename")) {
        // The swap comes first and the confirmation second, so the user confirms a name that
        // already belongs to another file.
        answerer.answer([&](QWidget *modal) {
            swapFile(source);
            renameTo(QStringLiteral("b.wav"))(modal);
        });
    } else {
        answerer.answer([&](QWidget *modal) {
            // When the Replace question is still to come, the files stay untouched here, so that
            // the command gets as far as asking it.
            if (!atQuestion)
                swapFile(source);
            chooseFolder(other)(modal);
        });
    }
    if (atQuestion) {
        answerer.answer([&](QWidget *modal) {
            // Done while the question is open, just before Yes: either the file to be copied or
            // the one about to be overwritten changes.
            swapFile(swapped == QLatin1String("source") ? source : destination);
            act(modal, ClickFirst); // Yes
        });
    }
    answerer.answerKey(Qt::Key_Return); // the message
    const QMap<QString, QAction *> actions { { QStringLiteral("Copy"), form.Copy1 },
        { QStringLiteral("Move"), form.Move1 }, { QStringLiteral("Rename"), form.Rename1 } };
    actions.value(command)->trigger();
    QVERIFY(answerer.waitAllAnswered());

    const QString done = command == QLatin1String("Rename") ? QStringLiteral("renamed")
        : command == QLatin1String("Move")                  ? QStringLiteral("moved")
                                                            : QStringLiteral("copied");
    // A swapped source names the command that did not happen, as in "it was not moved."; a swapped
    // destination names the folder and says "it was not replaced."
    const QString said = swapped == QLatin1String("source")
        ? QStringLiteral("a.wav was changed by another program while you were deciding; it "
                         "was not %1.")
              .arg(done)
        : QStringLiteral("a.wav in %1 was changed by another program while you were deciding; "
                         "it was not replaced.")
              .arg(other);
    // The message is the last dialog answered, so its text is the last one recorded, whether one
    // or two dialogs came before it.
    QCOMPARE(answerer.seen().last().text, said);

    // Nothing was acted on: each file is where the other program left it, whole.
    if (swapped == QLatin1String("source")) {
        QCOMPARE(contents(source), kNewcomer);
        QCOMPARE(contents(env.path() + QStringLiteral("/away-a.wav")), kChosen);
        // "<missing>" is what contents() is expected to give for a file that is not there, so
        // without an earlier copy the destination must still be absent.
        QCOMPARE(contents(destination), existing ? kOldCopy : QByteArray("<missing>"));
        // Just the Rename row could create this name, but the check holds for the others too.
        QVERIFY(!QFileInfo::exists(env.path() + QStringLiteral("/b.wav")));
    } else {
        QCOMPARE(contents(source), kChosen);
        QCOMPARE(contents(destination), kNewcomer);
        QCOMPARE(contents(other + QStringLiteral("/away-a.wav")), kOldCopy);
    }
    // No working file with ".tunewren" in its name may be left behind in the destination.
    QCOMPARE(entries(other).filter(QStringLiteral(".tunewren")), QStringList());
}

void TestConfirmedFile::copyOntoFolderRefused()
{
    TestEnvironment env;
    QDir::setCurrent(env.path());
    const QString source = env.createFile(QStringLiteral("a.wav"), kChosen);
    const QString other = env.createFolder(QStringLiteral("other"));
    // Creating a file below other/a.wav makes a.wav itself a folder, the very name the copy needs.
    env.createFile(QStringLiteral("other/a.wav/inside.wav"), kOldCopy);

    TMainForm form;
    TApplication::setMainForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FileListBox1->rereadFolder();
    form.FileListBox1->setItemIndex(0);

    ModalAnswerer answerer;
    // Two answers are queued, the folder choice and the closing message, with none for a Replace
    // question.
    answerer.answer(chooseFolder(other));
    answerer.answerKey(Qt::Key_Return);
    form.Copy1->trigger();
    QVERIFY(answerer.waitAllAnswered());

    // Exactly two dialogs confirm that the refusal came without a question in between.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().last().text,
        QStringLiteral("There is a folder named a.wav in %1; the file was not copied.").arg(other));
    // The folder was neither replaced nor used as a place to put the copy: it holds inside.wav and
    // nothing more.
    QCOMPARE(
        entries(other + QStringLiteral("/a.wav")), QStringList { QStringLiteral("inside.wav") });
    QCOMPARE(contents(source), kChosen);
}

// Creates the application object before the tests run, which the form and its dialogs need.
QTEST_MAIN(TestConfirmedFile)
#include "tst_confirmedfile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Names up to the system's limit of 255 bytes, in any script and in bytes that are not
// UTF-8, through Copy, Move (within a volume and to another) and Rename: whatever name the
// system takes, the file commands take too, and leave no hidden file beside it.
#include "app/mainform/MainForm.h"
#include "platform/browsers/FileListBox.h"
#include "platform/errors/Exception.h"
#include "platform/files/FileOperations.h"
#include "platform/forms/Application.h"
#include "platform/names/NativeName.h"
#include "support/FileCommandAnswers.h"
#include "support/FileContents.h"
#include "support/ModalAnswerer.h"
#include "support/NativeFiles.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Gives a patterned file a very long name, runs a file command on it, then compares the bytes and
// the folder listing left behind. Paths are built and checked as native bytes, which keep a name
// that is not UTF-8 intact, and become QString for the calls into the application. One test calls
// FileOperations directly for every pairing of name and operation. The other triggers the main
// window's actions, with a ModalAnswerer standing in for the user. Each data row builds its own
// TestEnvironment, and the moves to another volume also need a ScratchMount or are skipped.
const QByteArray kJapanese = "\xe9\x8c\xb2"; // 録, three bytes in UTF-8
const QByteArray kChinese = "\xe5\xa3\xb0"; // 声

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

// Only the folder goes through toNative(); the name is appended byte for byte, so a name with a
// stray 0xff reaches the system as written.
QByteArray nativePath(const QString &folder, const QByteArray &name)
{
    return NativeName::toNative(folder) + '/' + name;
}

/// @p name with its last byte before ".wav" changed, the length kept.
QByteArray otherName(QByteArray name)
{
    // Needs at least five bytes. In "…ab.wav" it replaces the b, a single-byte letter, so no
    // multi-byte character is cut apart in any of the rows.
    name[name.size() - 5] = 'z';
    return name;
}

} // namespace

class TestLongNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileOperations_data();
    void fileOperations();
    void mainWindow_data();
    void mainWindow();
};

void TestLongNames::fileOperations_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("operation");
    // The lengths count bytes, not characters: 82 × 3 + 6 = 252 for the Japanese row, 83 × 3 + 6 =
    // 255 for the Chinese one, and 1 + 250 + 4 = 255 for the row that starts with 0xff.
    const struct {
        const char *row;
        QByteArray name;
    } names[] = {
        { "ASCII, 254 bytes", QByteArray(250, 'a') + ".wav" },
        { "ASCII, 255 bytes", QByteArray(251, 'a') + ".wav" },
        { "Japanese, 252 bytes", repeated(kJapanese, 82) + "ab.wav" },
        { "Chinese, 255 bytes", repeated(kChinese, 83) + "ab.wav" },
        { "a byte that is not UTF-8, 255 bytes", "\xff" + QByteArray(250, 'b') + ".wav" },
    };
    for (const auto &entry : names) {
        Q_ASSERT(entry.name.size() <= 255);
        // Five names times four operations make twenty rows.
        for (const char *operation : { "copy", "move", "move to another volume", "rename" })
            QTest::addRow("%s, %s", operation, entry.row)
                << entry.name << QString::fromLatin1(operation);
    }
}

void TestLongNames::fileOperations()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, operation);
    TestEnvironment env;
    const QString other = env.createFolder(QStringLiteral("other"));
    // Stays null unless the row needs a second volume. Being declared after env, it is destroyed
    // first, so the mount is gone before the folder that holds it.
    std::unique_ptr<ScratchMount> mount;
    if (operation == QLatin1String("move to another volume")) {
        mount = std::make_unique<ScratchMount>(other, 1 << 20);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
    }
    const QByteArray bytes = pattern(5000);
    const QByteArray source = nativePath(env.path(), name);
    QVERIFY(NativeFiles::write(source, bytes));
    const QString from = NativeName::fromNative(source);

    QByteArray target = nativePath(other, name);
    try {
        // Rename and both moves go through the same MoveFile(); what sets them apart is whether
        // the target lies in the same folder, another folder or another volume.
        if (operation == QLatin1String("copy")) {
            QVERIFY(FileOperations::CopyFileInBlocks(from, NativeName::fromNative(target)));
        } else if (operation == QLatin1String("rename")) {
            target = nativePath(env.path(), otherName(name));
            QVERIFY(FileOperations::MoveFile(from, NativeName::fromNative(target)));
        } else {
            QVERIFY(FileOperations::MoveFile(from, NativeName::fromNative(target)));
        }
    } catch (const Exception &error) {
        // An exception that escaped the test function would end the run, so it becomes a failure
        // of this row with its message.
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(NativeFiles::read(target), bytes);
    QCOMPARE(NativeFiles::read(source), operation == QLatin1String("copy") ? bytes : "<missing>");
    const QByteArray targetFolder = target.left(target.lastIndexOf('/'));
    const QByteArray sourceFolder = NativeName::toNative(env.path());
    // The complete listing is compared, so a leftover entry fails the row as surely as a missing
    // one. After a rename, the target folder is env's own and holds "other" as well.
    QList<QByteArray> expected { target.mid(target.lastIndexOf('/') + 1) };
    if (targetFolder == sourceFolder)
        expected << "other";
    // The comparison depends on order: "aaa…" sorts before "other", while a name starting with
    // 0xe9 sorts after it.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(NativeFiles::entries(targetFolder), expected);
}

void TestLongNames::mainWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Copy") << "Copy";
    QTest::newRow("Move to another volume") << "Move";
    QTest::newRow("Rename") << "Rename";
}

// A Japanese name of 84 characters (244 bytes), as the user runs each command on it.
void TestLongNames::mainWindow()
{
    QFETCH(QString, command);
    TestEnvironment env;
    // Must come before the form is built, since the main window opens on the current folder.
    QDir::setCurrent(env.path());
    const QString other = env.createFolder(QStringLiteral("other"));
    std::unique_ptr<ScratchMount> mount;
    if (command == QLatin1String("Move")) {
        mount = std::make_unique<ScratchMount>(other, 1 << 20);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
    }
    const QByteArray name = repeated(kJapanese, 80) + ".wav";
    QCOMPARE(name.size(), 244);
    const QByteArray bytes = pattern(5000);
    QVERIFY(NativeFiles::write(nativePath(env.path(), name), bytes));

    TMainForm form;
    TApplication::setMainForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FileListBox1->rereadFolder();
    form.FileListBox1->setItemIndex(0);
    // The selection was made by index, so this confirms that the command will act on the
    // long-named file.
    QCOMPARE(NativeName::toNative(form.FileListBox1->FileName()), nativePath(env.path(), name));

    // 79 × 3 + 3 + 4 = 244 bytes again; only the last character before the extension differs.
    const QByteArray renamed = repeated(kJapanese, 79) + "\xe9\x9f\xb3.wav"; // 音 last
    ModalAnswerer answerer;
    if (command == QLatin1String("Rename")) {
        answerer.answer(renameTo(QString::fromUtf8(renamed)));
    } else {
        answerer.answer(chooseFolder(other));
    }
    // Stands ready for an error box, which must not come.
    answerer.answerKey(Qt::Key_Return);
    const QMap<QString, QAction *> actions { { QStringLiteral("Copy"), form.Copy1 },
        { QStringLiteral("Move"), form.Move1 }, { QStringLiteral("Rename"), form.Rename1 } };
    // trigger() does not return until the dialog is dealt with, so the answers have to be queued
    // beforehand. One seen and one pending means the spare Return went unused; an error box would
    // have made it two and none.
    actions.value(command)->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.pending(), 1);

    const QByteArray target = command == QLatin1String("Rename") ? nativePath(env.path(), renamed)
                                                                 : nativePath(other, name);
    QCOMPARE(NativeFiles::read(target), bytes);
    QCOMPARE(NativeFiles::read(nativePath(env.path(), name)),
        command == QLatin1String("Copy") ? bytes : "<missing>");
    if (command != QLatin1String("Rename"))
        QCOMPARE(NativeFiles::entries(NativeName::toNative(other)), QList<QByteArray> { name });
}

QTEST_MAIN(TestLongNames)
#include "tst_longnames.moc"

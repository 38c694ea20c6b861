// SPDX-License-Identifier: GPL-3.0-or-later
// File names are bytes: every command must act on exactly the file its row stands for,
// whatever its name holds. Each case puts a look-alike sibling beside the file (the UTF-8
// text that an invalid byte is shown as, the other case, the other encoding), so that an
// operation that reached the file through its shown text would hit the sibling instead.
#include "app/mainform/MainForm.h"
#include "commands/Copyform.h"
#include "commands/Rename.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/browsers/FolderListDelegate.h"
#include "platform/controls/SpeedButton.h"
#include "platform/errors/Exception.h"
#include "platform/forms/Application.h"
#include "platform/forms/BitBtn.h"
#include "platform/names/NativeName.h"
#include "support/FileCommandAnswers.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/NativeFiles.h"
#include "support/ThrownMessage.h"
#include "support/WavFixture.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// A file and its look-alike, as bytes, and the text a person should see for the file.
struct NameCase {
    const char *row;
    QByteArray name;
    QByteArray sibling;
    QString shown;
};

QList<NameCase> fileNameCases()
{
    return {
        { "invalid UTF-8", "bad\xff.wav", "bad\xef\xbf\xbd.wav", QStringLiteral("bad\uFFFD.wav") },
        { "UTF-8 of the replacement beside an invalid byte", "bad\xef\xbf\xbd.wav", "bad\xff.wav",
            QStringLiteral("bad\uFFFD.wav") },
        { "Latin-1", "caf\xe9.wav", "caf\xc3\xa9.wav", QStringLiteral("caf\uFFFD.wav") },
        { "UTF-8 beside its Latin-1 twin", "caf\xc3\xa9.wav", "caf\xe9.wav",
            QStringLiteral("caf\u00e9.wav") },
        { "differs only in case", "Take.wav", "take.wav", QStringLiteral("Take.wav") },
        { "newline", "two\nlines.wav", "two.wav", QStringLiteral("two\\nlines.wav") },
        { "leading dash", "-x.wav", "x.wav", QStringLiteral("-x.wav") },
    };
}

QList<NameCase> folderNameCases()
{
    return {
        { "invalid UTF-8", "dir\xff", "dir\xef\xbf\xbd", QStringLiteral("dir\uFFFD") },
        { "Latin-1", "caf\xe9", "caf\xc3\xa9", QStringLiteral("caf\uFFFD") },
        { "newline", "two\nlines", "two", QStringLiteral("two\\nlines") },
        { "leading dash", "-d", "d", QStringLiteral("-d") },
    };
}

void addNameColumns()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("sibling");
    QTest::addColumn<QString>("shown");
}

void addNameRows(const QList<NameCase> &cases, const char *suffix = "")
{
    for (const NameCase &c : cases)
        QTest::addRow("%s%s", c.row, suffix) << c.name << c.sibling << c.shown;
}

/// Every entry of @p folder as the system stores it, sorted, hidden ones too.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return { QByteArrayLiteral("<unreadable>") };
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

QList<QByteArray> sorted(QList<QByteArray> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Lengths that tell the two files apart in the player: 100 ms and 500 ms at 44.1 kHz.
QByteArray fileSound()
{
    return WavFixture::pcm16Bytes(4410);
}

QByteArray siblingSound()
{
    return WavFixture::pcm16Bytes(22050);
}

} // namespace

class TestFileNames : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void play_data();
    void play();
    void deleteOnlyThatFile_data();
    void deleteOnlyThatFile();
    void rename_data();
    void rename();
    void moveAndCopy_data();
    void moveAndCopy();
    void editorGetsExactPath_data();
    void editorGetsExactPath();

    void folderListOpensFolder_data();
    void folderListOpensFolder();
    void locationDialogPicksFolder_data();
    void locationDialogPicksFolder();
    void startsInsideFolder_data();
    void startsInsideFolder();

private:
    /// The scratch folder's path as bytes, or @p name inside it.
    QByteArray scratch(const QByteArray &name = QByteArray()) const;
    /// Creates the file and its sibling with different sounds, lists them and selects the
    /// file's row; false when any of it fails.
    bool listAndSelect(const QByteArray &name, const QByteArray &sibling);
    /// The row of the file list whose file is @p name (bytes), -1 when none.
    int rowOf(const QByteArray &name) const;
    /// Creates folder @p name holding "inside.wav" and its sibling holding "other.wav".
    bool createFolders(const QByteArray &name, const QByteArray &sibling);
    /// The line of @p list that opens @p folder (bytes), -1 when none.
    static int lineOf(const TDirectoryListBox *list, const QByteArray &folder);
};

void TestFileNames::init()
{
    createEnvironment();
    openMainForm();
    QVERIFY(showMainForm());
}

void TestFileNames::cleanup()
{
    m_form.reset();
    // QTemporaryDir removes by decoded names, which do not reach these files.
    NativeFiles::removeContents(scratch());
    tearDown();
}

QByteArray TestFileNames::scratch(const QByteArray &name) const
{
    const QByteArray folder = NativeName::toNative(m_env->path());
    return name.isEmpty() ? folder : folder + '/' + name;
}

bool TestFileNames::listAndSelect(const QByteArray &name, const QByteArray &sibling)
{
    if (!NativeFiles::write(scratch(name), fileSound())
        || !NativeFiles::write(scratch(sibling), siblingSound()))
        return false;
    m_form->FileListBox1->rereadFolder();
    const int row = rowOf(name);
    m_form->FileListBox1->setItemIndex(row);
    return row >= 0 && m_form->FileListBox1->Count() == 2;
}

int TestFileNames::rowOf(const QByteArray &name) const
{
    const TFileListBox *list = m_form->FileListBox1;
    for (int row = 0; row < list->Count(); ++row) {
        if (NativeName::toNative(list->Item(row)) == name)
            return row;
    }
    return -1;
}

bool TestFileNames::createFolders(const QByteArray &name, const QByteArray &sibling)
{
    return ::mkdir(scratch(name).constData(), 0755) == 0
        && ::mkdir(scratch(sibling).constData(), 0755) == 0
        && NativeFiles::write(scratch(name + "/inside.wav"), fileSound())
        && NativeFiles::write(scratch(sibling + "/other.wav"), siblingSound());
}

int TestFileNames::lineOf(const TDirectoryListBox *list, const QByteArray &folder)
{
    for (int row = 0; row < list->count(); ++row) {
        const QString path = list->item(row)->data(FolderListDelegate::PathRole).toString();
        if (NativeName::toNative(path) == folder)
            return row;
    }
    return -1;
}

void TestFileNames::listing_data()
{
    addNameColumns();
    addNameRows(fileNameCases());
}

// Both files get a row each; the row shows the name as text a person can read, invalid
// bytes as U+FFFD and a newline as its picture, so that no row is split in two.
void TestFileNames::listing()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QFETCH(QString, shown);
    QVERIFY(listAndSelect(name, sibling));
    const int row = rowOf(name);
    QVERIFY(rowOf(sibling) >= 0);
    QVERIFY(rowOf(sibling) != row);
    const QAbstractItemModel *model = m_form->FileListBox1->model();
    QCOMPARE(model->data(model->index(row, 0)).toString(), shown);
    QCOMPARE(NativeName::toNative(m_form->FileListBox1->FileName()), scratch(name));
}

void TestFileNames::play_data()
{
    addNameColumns();
    addNameRows(fileNameCases());
}

// The player opens the file of the row, not its sibling: the two differ in length.
void TestFileNames::play()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QVERIFY(listAndSelect(name, sibling));
    const auto refused
        = thrownMessage<Exception>([this] { m_form->FileListBox1Click(m_form->FileListBox1); });
    QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QCOMPARE(m_form->MediaPlayer1->Length(), 100);
}

void TestFileNames::deleteOnlyThatFile_data()
{
    addNameColumns();
    addNameRows(fileNameCases());
}

void TestFileNames::deleteOnlyThatFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QFETCH(QString, shown);
    QVERIFY(listAndSelect(name, sibling));
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return);
    m_form->SBDelete->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Delete %1?").arg(shown));
    QCOMPARE(namesIn(scratch()), QList<QByteArray> { sibling });
    QCOMPARE(NativeFiles::read(scratch(sibling)), siblingSound());
    QCOMPARE(m_form->FileListBox1->Count(), 1);
}

void TestFileNames::rename_data()
{
    addNameColumns();
    QTest::addColumn<QString>("typed");
    for (const NameCase &c : fileNameCases()) {
        QTest::addRow("%s, to a new name", c.row)
            << c.name << c.sibling << c.shown << QStringLiteral("\u00e9t\u00e9 1.wav");
        QTest::addRow("%s, left as it was", c.row) << c.name << c.sibling << c.shown << QString();
    }
}

// The dialog shows the name as text; what the user types is the new name (UTF-8), and a
// name left untouched renames nothing, even where the shown text differs from the bytes.
void TestFileNames::rename()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QVERIFY(listAndSelect(name, sibling));
    QString fromName;
    QString toName;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        auto *form = qobject_cast<TRenameForm *>(modal);
        fromName = form->FromName->text();
        toName = form->ToName->text();
        if (!typed.isEmpty())
            form->ToName->setText(typed);
        form->BitBtn1->click();
    });
    m_form->SBRename->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1); // no "Couldn't rename file."
    QCOMPARE(fromName, shown);
    QCOMPARE(toName, shown);
    const QByteArray newName = typed.isEmpty() ? name : typed.toUtf8();
    QCOMPARE(namesIn(scratch()), sorted({ newName, sibling }));
    QCOMPARE(NativeFiles::read(scratch(newName)), fileSound());
    QCOMPARE(NativeFiles::read(scratch(sibling)), siblingSound());
}

void TestFileNames::moveAndCopy_data()
{
    addNameColumns();
    QTest::addColumn<bool>("move");
    for (const NameCase &c : fileNameCases()) {
        QTest::addRow("%s, moved", c.row) << c.name << c.sibling << c.shown << true;
        QTest::addRow("%s, copied", c.row) << c.name << c.sibling << c.shown << false;
    }
}

// The destination gets the file under its very name, with its own contents.
void TestFileNames::moveAndCopy()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QFETCH(bool, move);
    QVERIFY(listAndSelect(name, sibling));
    const QString destination = m_env->createFolder(QStringLiteral("dest"));
    ModalAnswerer answerer;
    answerer.answer(chooseFolder(destination));
    (move ? m_form->SBMove : m_form->SBCopy)->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1); // no error message
    QCOMPARE(namesIn(scratch("dest")), QList<QByteArray> { name });
    QCOMPARE(NativeFiles::read(scratch("dest/" + name)), fileSound());
    QCOMPARE(NativeFiles::read(scratch(name)), move ? QByteArrayLiteral("<missing>") : fileSound());
    QCOMPARE(NativeFiles::read(scratch(sibling)), siblingSound());
}

void TestFileNames::editorGetsExactPath_data()
{
    addNameColumns();
    addNameRows(fileNameCases());
}

// The editor receives the file's full path, its bytes unchanged, as its one argument: a
// path that starts with "/" also keeps a leading dash from reading as an option.
void TestFileNames::editorGetsExactPath()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QVERIFY(listAndSelect(name, sibling));
    const QByteArray record = scratch("record");
    const QString editor = m_env->createFile(QStringLiteral("editor/run"),
        "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; printf '\\nEND'; } > '" + record
            + "'\n");
    QCOMPARE(::chmod(NativeName::toNative(editor).constData(), 0755), 0);
    m_form->EditorProgram = editor;

    const auto refused
        = thrownMessage<Exception>([this] { m_form->FileListBox1DblClick(m_form->FileListBox1); });
    QVERIFY2(!refused, qPrintable(refused.value_or(QString())));

    QByteArray seen;
    QVERIFY(QTest::qWaitFor(
        [&] {
            seen = NativeFiles::read(record);
            return seen.endsWith("\nEND");
        },
        10000));
    QCOMPARE(seen, "1\n" + scratch(name) + "\nEND");
}

void TestFileNames::folderListOpensFolder_data()
{
    addNameColumns();
    addNameRows(folderNameCases());
}

// The folder list shows the folder's name as text, opens that very folder and the file
// list follows it there; its file plays.
void TestFileNames::folderListOpensFolder()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QFETCH(QString, shown);
    QVERIFY(createFolders(name, sibling));
    TDirectoryListBox *folders = m_form->DirectoryListBox1;
    // Away and back, so that the list reads the folders made since it opened.
    folders->setDirectory(QStringLiteral("/"));
    folders->setDirectory(m_env->path());
    const int line = lineOf(folders, scratch(name));
    QVERIFY(line >= 0);
    QCOMPARE(folders->item(line)->text(), shown);

    const auto refused = thrownMessage<Exception>([&] {
        folders->OpenLine(line);
        m_form->FileListBox1->setItemIndex(0);
        m_form->FileListBox1Click(m_form->FileListBox1);
    });
    QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
    QCOMPARE(NativeName::toNative(folders->Directory()), scratch(name));
    QCOMPARE(m_form->FileListBox1->Count(), 1);
    QCOMPARE(m_form->FileListBox1->Item(0), QStringLiteral("inside.wav"));
    QCOMPARE(m_form->MediaPlayer1->Length(), 100);
    // The line of the open folder itself shows the same text.
    QCOMPARE(folders->item(folders->currentRow())->text(), shown);
}

void TestFileNames::locationDialogPicksFolder_data()
{
    addNameColumns();
    QTest::addColumn<bool>("move");
    for (const NameCase &c : folderNameCases()) {
        QTest::addRow("%s, move", c.row) << c.name << c.sibling << c.shown << true;
        QTest::addRow("%s, copy", c.row) << c.name << c.sibling << c.shown << false;
    }
}

// The location dialog opens such a folder by its line and puts the file into it, not into
// the look-alike.
void TestFileNames::locationDialogPicksFolder()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QFETCH(QString, shown);
    QFETCH(bool, move);
    QVERIFY(createFolders(name, sibling));
    QVERIFY(NativeFiles::write(scratch("take.wav"), fileSound()));
    m_form->FileListBox1->rereadFolder();
    m_form->FileListBox1->setItemIndex(0);
    QString lineText;
    QString opened;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        auto *form = qobject_cast<TMoveForm *>(modal);
        TDirectoryListBox *list = form->DirectoryListBox1;
        const int line = lineOf(list, scratch(name));
        if (line >= 0) {
            lineText = list->item(line)->text();
            // A refusal leaves the list where it was, which the checks below show.
            (void)thrownMessage<Exception>([&] { list->OpenLine(line); });
            opened = list->Directory();
        }
        form->BitBtn1->click();
    });
    (move ? m_form->SBMove : m_form->SBCopy)->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1); // no error message
    QCOMPARE(lineText, shown);
    QCOMPARE(NativeName::toNative(opened), scratch(name));
    QCOMPARE(namesIn(scratch(name)), sorted({ "inside.wav", "take.wav" }));
    QCOMPARE(NativeFiles::read(scratch(name + "/take.wav")), fileSound());
    QCOMPARE(namesIn(scratch(sibling)), QList<QByteArray> { "other.wav" });
    QCOMPARE(NativeFiles::read(scratch("take.wav")),
        move ? QByteArrayLiteral("<missing>") : fileSound());
}

void TestFileNames::startsInsideFolder_data()
{
    addNameColumns();
    addNameRows(folderNameCases());
}

// Started inside such a folder, the window lists that folder, not the look-alike, and says
// nothing about it.
void TestFileNames::startsInsideFolder()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sibling);
    QVERIFY(createFolders(name, sibling));
    m_form.reset();
    QCOMPARE(::chdir(scratch(name).constData()), 0);
    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return); // an error box, should one come, must not hang the case
    m_form = std::make_unique<TMainForm>();
    TApplication::setMainForm(m_form.get());
    QVERIFY(showMainForm());
    QCOMPARE(answerer.pending(), 1);
    QCOMPARE(NativeName::toNative(m_form->DirectoryListBox1->Directory()), scratch(name));
    QCOMPARE(m_form->FileListBox1->Count(), 1);
    QCOMPARE(m_form->FileListBox1->Item(0), QStringLiteral("inside.wav"));
}

QTEST_MAIN(TestFileNames)
#include "tst_filenames.moc"

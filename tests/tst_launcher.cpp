// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the external editor: the path arrives as one argument whatever it holds, the
// editor starts in its own folder, each failure reports its code, playback is stopped
// first, and every started process is collected when it ends.
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/errors/ErrorCodes.h"
#include "platform/errors/LaunchError.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/Timer.h"
#include "platform/launch/RzLauncher.h"
#include "platform/names/NativeName.h"
#include "settings/EditorFolder.h"
#include "support/FileContents.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/NativeFiles.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <sys/stat.h>

namespace {

/// What a started test program saw.
struct Record {
    // The script's own process id, taken from $$, so it can be looked up under /proc while the
    // program runs and after it ends.
    QString pid;
    // Working folder as pwd -P prints it, with symbolic links resolved. Expected values therefore
    // have to be canonical paths.
    QString folder;
    // The arguments after the program name, in order. They are read back line by line, so an
    // argument holding a line break could not be recorded faithfully.
    QStringList arguments;
};

// Wraps a path in single quotes for /bin/sh, which leaves everything between them alone. A single
// quote in the text closes the string, adds an escaped quote and opens it again: a'b becomes
// 'a'\''b'. The text is encoded first, so the script holds the bytes used for file names.
QByteArray shellQuoted(const QString &text)
{
    QByteArray bytes = QFile::encodeName(text);
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

// Adds the execute bits to the permissions already there, so reading and writing stay as they
// were. Returns false when the permissions cannot be changed, which the script writers below turn
// into an empty path.
bool makeExecutable(const QString &path)
{
    return QFile::setPermissions(path,
        QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
            | QFileDevice::ExeOther);
}

/// The state letter and session id of process @p pid; empty when no such process exists.
/// The system's words for @p err, as the error box shows them before its full stop.
QString systemText(int err)
{
    QString text = QString::fromLocal8Bit(std::strerror(err));
    // The box adds its own full stop, so those at the end of the system's text are dropped,
    // however many there are.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Reads /proc/<pid>/stat and returns the state letter and the session id. An empty list means the
// process is gone and has been collected: one that has ended but is not yet waited for still has
// this file, with state Z.
QStringList processState(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(stat.readAll());
    // The program name stands in parentheses and may itself hold blanks or parentheses, so
    // splitting starts after the last one. From "12 (a (b) c) S 1 12 12 0" the text left is "S 1
    // 12 12 0", where index 0 is the state and index 3 the session.
    const QStringList fields
        = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    return { fields.value(0), fields.value(3) }; // state, ppid, pgrp, session
}

} // namespace

// Qt Test runs the private slots in order, with init and cleanup around each test and around each
// row of its _data function. A test thus begins with a fresh scratch folder and main form. Most
// tests start small shell scripts that write down what they saw, then compare those notes with
// what the launcher was given.
class TestLauncher : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void editorFolder_data();
    void editorFolder();
    void messageTable_data();
    void messageTable();
    void systemErrors_data();
    void systemErrors();
    void passesOneArgumentUnchanged_data();
    void passesOneArgumentUnchanged();
    void doubleClickOpensSelectedFile();
    void editorPathBytesFromSettings_data();
    void editorPathBytesFromSettings();
    void editorStartFolderAndArgument_data();
    void editorStartFolderAndArgument();
    void noEditorDoesNothing();
    void playingFileStoppedFirst();
    void playerNotPlayingLeftAlone_data();
    void playerNotPlayingLeftAlone();
    void failures_data();
    void failures();
    void failureReachesErrorBox();
    void documentOpensWithDesktopOpener();
    void finishedAfterEndAndNoZombie();
    void everyStartedProcessCollected();
    void editorOutlivesLauncher();

private:
    QString writeRecorder(const QString &relativePath, const QString &recordName) const;
    QString writeWaiter(
        const QString &relativePath, const QString &pidName, const QString &flagName) const;
    Record waitForRecord(const QString &recordName) const;
    QString waitForPid(const QString &pidName) const;
    void selectFile(const QString &name) const;
    void usePath(const QString &path);

    // PATH as it was before the test, kept as bytes so that it goes back unchanged.
    QByteArray m_oldPath;
};

void TestLauncher::init()
{
    // Saved before anything else, since a test may replace PATH and cleanup puts this value back.
    m_oldPath = qgetenv("PATH");
    createEnvironment();
    openMainForm();
}

// Runs after failed tests too, so a PATH narrowed by one test does not reach the next.
void TestLauncher::cleanup()
{
    tearDown();
    qputenv("PATH", m_oldPath);
}

// Replaces PATH for this whole process, not only for the programs it starts.
void TestLauncher::usePath(const QString &path)
{
    qputenv("PATH", QFile::encodeName(path));
}

/// A program that writes its process id, working folder and arguments to @p recordName.
QString TestLauncher::writeRecorder(const QString &relativePath, const QString &recordName) const
{
    const QString record = QDir(m_env->path()).filePath(recordName);
    const QByteArray script = "#!/bin/sh\n"
                              "{ printf '%s\\n' \"$$\" \"$(pwd -P)\" \"$#\"\n"
                              "  for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                              "  printf 'END\\n'; } > "
        + shellQuoted(record) + "\n";
    const QString path = m_env->createFile(relativePath, script);
    // An empty path tells the caller that the script could not be made executable.
    return makeExecutable(path) ? path : QString();
}

/// A program that writes its process id to @p pidName, runs until @p flagName exists and
/// then, as its last act, writes "done" to @p pidName.done.
QString TestLauncher::writeWaiter(
    const QString &relativePath, const QString &pidName, const QString &flagName) const
{
    const QDir here(m_env->path());
    // The paths in the script are absolute, so it works whatever folder it is started in. It stays
    // alive until the test creates the flag file, which lets a test look at a process that is
    // certain to be still running.
    const QByteArray script = "#!/bin/sh\n"
                              "printf '%s\\n' \"$$\" > "
        + shellQuoted(here.filePath(pidName))
        + "\n"
          "while [ ! -e "
        + shellQuoted(here.filePath(flagName))
        + " ]; do sleep 0.05; done\n"
          "printf 'done\\n' > "
        + shellQuoted(here.filePath(pidName + ".done")) + "\n";
    const QString path = m_env->createFile(relativePath, script);
    return makeExecutable(path) ? path : QString();
}

// Polls for up to ten seconds for the record of a script made by writeRecorder, running the event
// loop meanwhile. Timers and signals of the form may therefore fire during the wait. On a timeout
// it warns and goes on with whatever was read.
Record TestLauncher::waitForRecord(const QString &recordName) const
{
    QFile file(QDir(m_env->path()).filePath(recordName));
    QByteArray bytes;
    const bool complete = QTest::qWaitFor(
        [&] {
            if (file.open(QIODevice::ReadOnly)) {
                bytes = file.readAll();
                file.close();
            }
            // The file exists as soon as the shell opens it, perhaps still empty or half written.
            // The closing END line shows that the rest is there.
            return bytes.endsWith("\nEND\n");
        },
        10000);
    if (!complete)
        qWarning("the started program left no complete record");
    QStringList lines = QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
    // A record without arguments splits into exactly five parts: id, folder, "0", END and the
    // empty piece after the last line break. Fewer parts mean an incomplete record, and the caller
    // gets one with an empty pid.
    if (lines.size() < 5)
        return {};
    // Index 2 holds the argument count, and the arguments start at index 3. With a count of 0 the
    // list is empty, so END is not taken for an argument.
    Record record { lines.at(0), lines.at(1), lines.mid(3, lines.at(2).toInt()) };
    return record;
}

// Same polling as waitForRecord, for the one-line file of a script made by writeWaiter.
QString TestLauncher::waitForPid(const QString &pidName) const
{
    QFile file(QDir(m_env->path()).filePath(pidName));
    QByteArray bytes;
    const bool written = QTest::qWaitFor(
        [&] {
            if (file.open(QIODevice::ReadOnly)) {
                bytes = file.readAll();
                file.close();
            }
            // The line break comes last, so a number cut short by an early read is not accepted.
            return bytes.endsWith('\n');
        },
        10000);
    if (!written)
        qWarning("the started program wrote no process id");
    return QString::fromLatin1(bytes.trimmed());
}

// Selects a file of the scratch folder by name. The list is read again first, so files the test
// has just created can be found. A failed comparison here leaves only this helper; the calling
// test carries on with the failure recorded.
void TestLauncher::selectFile(const QString &name) const
{
    TFileListBox *list = m_form->FileListBox1;
    list->rereadFolder();
    for (int i = 0; i < list->Count(); ++i) {
        if (list->Item(i) == name)
            list->setItemIndex(i);
    }
    // Also catches a name that is not in the list, because the loop then leaves the selection as
    // it was.
    QCOMPARE(list->FileName(), QDir(m_env->path()).filePath(name));
}

void TestLauncher::editorFolder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("folder");
    // clang-format off
    QTest::newRow("full path")     << "/usr/bin/audacity"     << "/usr/bin/";
    QTest::newRow("at the root")   << "/audacity"             << "/";
    // Without a slash there is no folder part, and the result is empty rather than "./". A
    // launcher given that starts the program in the current folder.
    QTest::newRow("bare name")     << "audacity"              << "";
    QTest::newRow("relative path") << "tools/ed"              << "tools/";
    QTest::newRow("blanks")        << "/opt/my editor/run it" << "/opt/my editor/";
    QTest::newRow("empty")         << ""                      << "";
    // clang-format on
}

void TestLauncher::editorFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, folder);
    // The leading :: picks the tested function; without it the name would mean this test slot.
    QCOMPARE(::editorFolder(program), folder);
}

void TestLauncher::messageTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("0") << 0 << "Out of memory or executable file is corrupt";
    QTest::newRow("2") << 2 << "File was not found";
    QTest::newRow("3") << 3 << "Path was not found";
    QTest::newRow("5") << 5 << "Sharing violation or netword error";
    QTest::newRow("6") << 6 << "A library required separate data segments for each task";
    QTest::newRow("8") << 8 << "Insufficient memory to start application";
    QTest::newRow("10") << 10 << "Incorrect version of Windows";
    QTest::newRow("11") << 11 << "File is not a Windows application or there was an error in the .EXE image";
    QTest::newRow("12") << 12 << "Application was designed for a different operating system";
    QTest::newRow("13") << 13 << "Application was designed for MS-DOS 4.0";
    QTest::newRow("14") << 14 << "Unknown executable file type";
    QTest::newRow("15") << 15 << "Cannot load a real-mode application";
    QTest::newRow("16") << 16 << "Cannot load a second instance of an executable file containing " "multiple, non-read-only data segments";
    QTest::newRow("19") << 19 << "Cannot load a compressed executable file";
    QTest::newRow("20") << 20 << "A dynamic-link library (DLL) file is invalid";
    QTest::newRow("21") << 21 << "Application requires Windows 32-bit extensions";
    QTest::newRow("31") << 31 << "No association for specified file type";
    // Codes 1 and 32 are not in the table and give an empty message instead of some general text.
    QTest::newRow("1 has no row") << 1 << "";
    QTest::newRow("32 has no row") << 32 << "";
    // From UnlistedBase upwards the code carries a system error number: code minus base is the
    // errno, and the text comes from the system.
    QTest::newRow("unlisted system error: the system's words") << LaunchErrorCode::UnlistedBase + ELOOP << systemText(ELOOP);
    // clang-format on
}

// The same text must come out of message(), what() as UTF-8, and message() called through the
// Exception base, which is how code that knows only the base type reads it.
void TestLauncher::messageTable()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    const ELaunchError error(code);
    QCOMPARE(error.ErrorCode(), code);
    QCOMPARE(error.message(), message);
    QCOMPARE(QString::fromUtf8(error.what()), message);
    const Exception &base = error;
    QCOMPARE(base.message(), message);
}

// Error numbers and table codes overlap, so they have to be translated and not passed through. On
// Linux ENOEXEC is 8, but code 8 in the table speaks of insufficient memory; the right code for it
// is 11. Errors without a matching row get the base added.
void TestLauncher::systemErrors_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("missing program") << ENOENT << 2 << "File was not found";
    QTest::newRow("not a folder on the way") << ENOTDIR << 3 << "Path was not found";
    QTest::newRow("out of memory") << ENOMEM << 8 << "Insufficient memory to start application";
    QTest::newRow("not a runnable file") << ENOEXEC << 11 << "File is not a Windows application or there was an error in the .EXE image";
    QTest::newRow("access refused") << EACCES << 5 << "Sharing violation or netword error";
    // clang-format on
    const int base = LaunchErrorCode::UnlistedBase;
    // clang-format off
    QTest::newRow("too many arguments") << E2BIG << base + E2BIG << systemText(E2BIG);
    QTest::newRow("link loop") << ELOOP << base + ELOOP << systemText(ELOOP);
    QTest::newRow("name too long") << ENAMETOOLONG << base + ENAMETOOLONG << systemText(ENAMETOOLONG);
    QTest::newRow("program being written") << ETXTBSY << base + ETXTBSY << systemText(ETXTBSY);
    QTest::newRow("input/output error") << EIO << base + EIO << systemText(EIO);
    // clang-format on
}

void TestLauncher::systemErrors()
{
    QFETCH(int, err);
    QFETCH(int, code);
    QFETCH(QString, message);
    const ELaunchError error = ELaunchError::fromErrno(err);
    QCOMPARE(error.ErrorCode(), code);
    QCOMPARE(error.message(), message);
    // Guards the rows whose expected text comes from systemText: two empty strings would compare
    // equal.
    QVERIFY(!error.message().isEmpty());
}

void TestLauncher::passesOneArgumentUnchanged_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("parameter");
    const QString plain = QStringLiteral("editor/run");
    // clang-format off
    QTest::newRow("plain") << plain << "/music/take 1.wav";
    // Holds quotes, variables, command substitutions, wildcards and separators. If a shell read
    // it, the text would change or a file named pwned would appear.
    QTest::newRow("shell characters") << plain << "/tmp/$HOME;`touch pwned` $(touch pwned)|&<>*?'\"\\ [x] {a,b} ~.wav";
    // Must stay a single argument, blank included, and must not be split into two options.
    QTest::newRow("leading dashes") << plain << "--help -rf";
    QTest::newRow("quotes around") << plain << "\"/music/a b.wav\"";
    QTest::newRow("non-ASCII") << plain << "/musique/\u00e9t\u00e9 \u97f3.wav";
    // One slash and 299 letters make 300 characters, which must arrive without being cut.
    QTest::newRow("300 characters") << plain << "/" + QString(299, QLatin1Char('l'));
    QTest::newRow("program in odd folder") << "my editors $HOME;`x`/run it" << "/music/a.wav";
    // The relative path has 120 + 1 + 140 + 4 = 265 characters, while each single name stays below
    // the usual limit of 255. This tests the length of the whole path, not of one name.
    QTest::newRow("program path over 255") << QString(120, QLatin1Char('d')) + "/" + QString(140, QLatin1Char('e')) + "/run" << "/a.wav";
    // clang-format on
}

void TestLauncher::passesOneArgumentUnchanged()
{
    QFETCH(QString, program);
    QFETCH(QString, parameter);
    const QString path = writeRecorder(program, QStringLiteral("record"));
    QVERIFY(!path.isEmpty());
    TRzLauncher *launcher = m_form->Launcher;
    launcher->ProgramName = path;
    launcher->StartDir = ::editorFolder(path);
    launcher->Parameters = parameter;
    launcher->Launch();

    // Waiting for the record comes before the checks for pwned: a shell would have carried out the
    // substitutions before starting the program, so by now the file would be there.
    const Record record = waitForRecord(QStringLiteral("record"));
    QCOMPARE(record.arguments, QStringList { parameter });
    QCOMPARE(record.folder, QFileInfo(path).canonicalPath());
    QVERIFY(!QFileInfo::exists(m_env->path() + QStringLiteral("/pwned")));
    // touch pwned would write into the working folder of whatever shell ran it, so both the
    // scratch folder and the editor's own folder are checked.
    QVERIFY(!QFileInfo::exists(QFileInfo(path).path() + QStringLiteral("/pwned")));
}

void TestLauncher::doubleClickOpensSelectedFile()
{
    // The special characters are in the name of a real file here, so they pass through the file
    // list and the double click before they reach the launcher.
    const QString name = QStringLiteral("take 1; $(touch pwned) `id`.wav");
    m_env->createFile(name);
    const QString editor = writeRecorder(QStringLiteral("my editor/run"), QStringLiteral("record"));
    selectFile(name);
    m_form->EditorProgram = editor;

    m_form->FileListBox1DblClick(m_form->FileListBox1);

    const QString full = QDir(m_env->path()).filePath(name);
    QCOMPARE(m_form->Launcher->ProgramName, editor);
    // StartDir keeps its closing slash, as editorFolder returns it.
    QCOMPARE(m_form->Launcher->StartDir, QFileInfo(editor).path() + QLatin1Char('/'));
    QCOMPARE(m_form->Launcher->Parameters, full);
    QCOMPARE(m_form->Launcher->ShowMode, smNormal);
    const Record record = waitForRecord(QStringLiteral("record"));
    QCOMPARE(record.arguments, QStringList { full });
    QCOMPARE(record.folder, QFileInfo(editor).canonicalPath());
    QVERIFY(!QFileInfo::exists(m_env->path() + QStringLiteral("/pwned")));
}

void TestLauncher::editorPathBytesFromSettings_data()
{
    QTest::addColumn<QByteArray>("folder"); // the editor's folder, in the scratch folder
    QTest::addColumn<QByteArray>("program"); // the editor's file name
    // clang-format off
    QTest::newRow("invalid byte in the folder") << QByteArray("ed\xff") << QByteArray("run");
    // The literal is in two pieces because a hex escape takes in all hex digits that follow, and
    // the d of "diteur" is one.
    QTest::newRow("Latin-1 program name") << QByteArray("tools") << QByteArray("\xe9" "diteur");
    // The folder holds the first two bytes of a three-byte UTF-8 sequence, and the program name
    // ends in the first byte of a two-byte one.
    QTest::newRow("cut-short sequence in both") << QByteArray("a\xe2\x82z") << QByteArray("ed\xc3");
    // clang-format on
}

// The editor named in the settings file is started by the very bytes the file holds. Beside
// it lies its look-alike, the path with each foreign byte turned into U+FFFD, which a
// lossy reading of the file would start instead.
void TestLauncher::editorPathBytesFromSettings()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, program);
    const QByteArray scratch = NativeName::toNative(m_env->path());
    // Both scripts write to this one file, and its first line tells which of them ran.
    const QByteArray marker = scratch + "/ran";
    const auto writeEditor = [&](const QByteArray &folderName, const QByteArray &says) {
        const QByteArray where = scratch + '/' + folderName;
        // Going from UTF-8 to QString and back replaces each invalid sequence with U+FFFD:
        // "ed\xff" becomes "ed\xef\xbf\xbd". That is the path a lossy reading would arrive at.
        const QByteArray path = where + '/' + QString::fromUtf8(program).toUtf8();
        ::mkdir(where.constData(), 0755);
        const QByteArray script
            = "#!/bin/sh\nprintf '%s\\n%s\\n' '" + says + "' \"$1\" > '" + marker + "'\n";
        return NativeFiles::write(path, script) && ::chmod(path.constData(), 0755) == 0;
    };
    QVERIFY(writeEditor(QString::fromUtf8(folder).toUtf8(), "look-alike"));
    ::mkdir((scratch + '/' + folder).constData(), 0755);
    // Built from the raw bytes, without passing through QString. In the Latin-1 row the folder
    // name is plain ASCII, so both scripts lie in the same folder and the second mkdir finds it
    // already there.
    const QByteArray editor = scratch + '/' + folder + '/' + program;
    QVERIFY(NativeFiles::write(
        editor, "#!/bin/sh\nprintf 'editor\\n%s\\n' \"$1\" > '" + marker + "'\n"));
    QCOMPARE(::chmod(editor.constData(), 0755), 0);
    m_env->storeSettings("[Options]\nEditor=" + editor + "\n");
    m_env->createFile(QStringLiteral("a.wav"));
    selectFile(QStringLiteral("a.wav"));

    // The test does not set EditorProgram itself. The value has to come from the settings, so they
    // are stored before this call.
    m_form->FormShow(m_form.get());
    m_form->FileListBox1DblClick(m_form->FileListBox1);

    QByteArray ran;
    // Either script ends its output with the file name, so this wait succeeds whichever one ran;
    // the comparison after it tells them apart.
    QTRY_VERIFY_WITH_TIMEOUT(
        (ran = contents(m_env->path() + QStringLiteral("/ran"))).endsWith(".wav\n"), 10000);
    QCOMPARE(ran, "editor\n" + NativeName::toNative(m_form->FileListBox1->FileName()) + '\n');
}

void TestLauncher::editorStartFolderAndArgument_data()
{
    // Where the editor is written, under the scratch folder; how the setting names it
    // (empty: by its full path); whether it is found on PATH; whether a file is
    // selected; whether it starts in the working folder of this process rather than its own.
    QTest::addColumn<QString>("editorAt");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<bool>("fileSelected");
    QTest::addColumn<bool>("startsHere");
    // clang-format off
    QTest::newRow("bare name searched on PATH starts here")
        << "bin/tunewren-test-editor" << "tunewren-test-editor" << true  << true  << true;
    QTest::newRow("relative path starts in its folder")
        << "tools/ed"                 << "tools/ed"             << false << true  << false;
    QTest::newRow("no file selected starts without argument")
        << "tools/ed"                 << ""                     << false << false << false;
    // clang-format on
}

void TestLauncher::editorStartFolderAndArgument()
{
    QFETCH(QString, editorAt);
    QFETCH(QString, program);
    QFETCH(bool, onPath);
    QFETCH(bool, fileSelected);
    QFETCH(bool, startsHere);
    const QString editor = writeRecorder(editorAt, QStringLiteral("record"));
    QVERIFY(!editor.isEmpty());
    // The editor's folder goes in front of the old PATH, so the bare name is found there while the
    // usual programs stay reachable.
    if (onPath)
        usePath(QFileInfo(editor).path() + QLatin1Char(':') + QString::fromLocal8Bit(m_oldPath));
    m_env->createFile(QStringLiteral("a.wav"));
    if (fileSelected) {
        selectFile(QStringLiteral("a.wav"));
    } else {
        m_form->FileListBox1->rereadFolder();
        // Index -1 clears the selection, so there is no file name to hand over.
        m_form->FileListBox1->setItemIndex(-1);
    }
    m_form->EditorProgram = program.isEmpty() ? editor : program;

    m_form->FileListBox1DblClick(m_form->FileListBox1);

    // An empty StartDir is how a bare name comes to start in the folder of this process.
    QCOMPARE(m_form->Launcher->StartDir.isEmpty(), startsHere);
    const Record record = waitForRecord(QStringLiteral("record"));
    QVERIFY(!record.pid.isEmpty());
    // With nothing selected the editor must get no argument at all, which is not the same as one
    // empty argument.
    QCOMPARE(record.arguments,
        fileSelected ? QStringList { m_form->FileListBox1->FileName() } : QStringList());
    QCOMPARE(record.folder, startsHere ? FolderPath::current() : QFileInfo(editor).canonicalPath());
}

void TestLauncher::noEditorDoesNothing()
{
    // 44100 times 20 frames at 44100 a second last twenty seconds, long enough for the file to be
    // still playing when the checks run.
    WavFixture::writeSignal(QDir(m_env->path()).filePath(QStringLiteral("long.wav")),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 * 20);
    selectFile(QStringLiteral("long.wav"));
    m_form->FileListBox1Click(m_form->FileListBox1);
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    m_form->EditorProgram.clear();

    m_form->FileListBox1DblClick(m_form->FileListBox1);

    // Without an editor the double click must return before it touches the player, so playback and
    // the timer go on and the launcher's fields stay empty.
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    QVERIFY(m_form->Timer1->Enabled());
    QVERIFY(m_form->Launcher->ProgramName.isEmpty());
    QVERIFY(m_form->Launcher->Parameters.isEmpty());
}

void TestLauncher::playingFileStoppedFirst()
{
    WavFixture::writeSignal(QDir(m_env->path()).filePath(QStringLiteral("long.wav")),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 * 20);
    // The editor looks at the player as it starts: by then the file must be let go.
    const QString editor = writeRecorder(QStringLiteral("tools/ed"), QStringLiteral("record"));
    selectFile(QStringLiteral("long.wav"));
    m_form->FileListBox1Click(m_form->FileListBox1);
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    // Waits until playback has really moved on, so that the test stops a file in use and not one
    // just opened.
    QTRY_VERIFY(m_form->ProgressBar1->Percent() > 0 || m_form->MediaPlayer1->Position() > 0);
    // A value other than zero, so that the zero checked below must come from the double click. No
    // events run in between, so a timer tick cannot change it.
    m_form->ProgressBar1->setPercent(40);
    m_form->EditorProgram = editor;

    m_form->FileListBox1DblClick(m_form->FileListBox1);

    QVERIFY(!m_form->MediaPlayer1->isOpen());
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpNotReady));
    QVERIFY(!m_form->Timer1->Enabled());
    QCOMPARE(m_form->ProgressBar1->Percent(), quint8(0));
    QCOMPARE(waitForRecord(QStringLiteral("record")).arguments,
        QStringList { m_form->FileListBox1->FileName() });
}

void TestLauncher::playerNotPlayingLeftAlone_data()
{
    QTest::addColumn<bool>("played");
    QTest::newRow("stopped at the end of a file") << true;
    QTest::newRow("nothing open") << false;
}

void TestLauncher::playerNotPlayingLeftAlone()
{
    QFETCH(bool, played);
    // 2205 frames at 44100 a second last 0.05 seconds, so the played row soon reaches the end of
    // the file.
    WavFixture::writeSignal(QDir(m_env->path()).filePath(QStringLiteral("short.wav")),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 2205);
    const QString editor = writeRecorder(QStringLiteral("tools/ed"), QStringLiteral("record"));
    selectFile(QStringLiteral("short.wav"));
    if (played) {
        // The spy is connected before the click, or the notice of so short a file might be missed.
        QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
        m_form->FileListBox1Click(m_form->FileListBox1);
        QTRY_VERIFY(!notices.isEmpty());
        QTRY_COMPARE(m_form->MediaPlayer1->Mode(), int(mpStopped));
    }
    m_form->ProgressBar1->setPercent(77);
    // The state is noted just before the double click and compared just after it, so the same
    // checks serve a stopped player and one with nothing open.
    const int mode = m_form->MediaPlayer1->Mode();
    const bool open = m_form->MediaPlayer1->isOpen();
    const bool ticking = m_form->Timer1->Enabled();
    m_form->EditorProgram = editor;

    m_form->FileListBox1DblClick(m_form->FileListBox1);

    QCOMPARE(m_form->MediaPlayer1->Mode(), mode);
    QCOMPARE(m_form->MediaPlayer1->isOpen(), open);
    QCOMPARE(m_form->Timer1->Enabled(), ticking);
    // 77 is no natural resting value; had the double click reset the bar, it would read 0.
    QCOMPARE(m_form->ProgressBar1->Percent(), quint8(77));
    QCOMPARE(waitForRecord(QStringLiteral("record")).arguments,
        QStringList { m_form->FileListBox1->FileName() });
}

void TestLauncher::failures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("startDir"); // "=" for the program's own folder
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString notFound = QStringLiteral("File was not found");
    const QString pathNotFound = QStringLiteral("Path was not found");
    const QString notRunnable = QStringLiteral(
        "File is not a Windows application or there was an error in the .EXE image");
    const QString noAssociation = QStringLiteral("No association for specified file type");
    const QString refused = QStringLiteral("Sharing violation or netword error");
    const int unlisted = LaunchErrorCode::UnlistedBase;
    // 300 letters exceed the usual limit of 255 for one name. The "./" puts a slash in the path,
    // so PATH is not searched.
    const QString longName = QStringLiteral("./") + QString(300, QLatin1Char('n'));
    // clang-format off
    QTest::newRow("missing program") << "./editors/none" << "=" << 2 << notFound;
    // The system reports ENOENT both for a missing file and for a missing folder before it. The
    // launcher has to tell them apart: 2 for the file, 3 for the folder.
    QTest::newRow("missing folder on the way") << "./nowhere/editor" << "=" << 3 << pathNotFound;
    // notes.txt is a plain file used as a folder, which also counts as a path not found.
    QTest::newRow("file on the way") << "./notes.txt/editor" << "" << 3 << pathNotFound;
    QTest::newRow("bare name not on PATH") << "tunewren-no-such-editor" << "" << 2 << notFound;
    QTest::newRow("no program at all") << "" << "" << 2 << notFound;
    // Must be reported as not runnable; a launcher that handed such files to /bin/sh, as execvp
    // does, would run it instead.
    QTest::newRow("script without #!") << "./noshebang" << "=" << 11 << notRunnable;
    QTest::newRow("binary garbage") << "./garbage" << "=" << 11 << notRunnable;
    // The script itself exists, but the system answers ENOENT for the interpreter named in its
    // first line, so the code is 2.
    QTest::newRow("missing interpreter") << "./badinterp" << "=" << 2 << notFound;
    // Files without execute permission, and folders, go to the desktop opener. None is on the PATH
    // this test sets, which gives 31.
    QTest::newRow("document without an opener") << "./notes.txt" << "=" << 31 << noAssociation;
    QTest::newRow("folder without an opener") << "./editors" << "=" << 31 << noAssociation;
    // The program is fine here and only its start folder is missing. The absence of its record
    // later shows that it was not started elsewhere instead.
    QTest::newRow("missing start folder") << "./editors/ok" << "./gone/" << 3 << pathNotFound;
    // The name is found on PATH, but the file may not be executed, so the answer is 5 and not 2.
    QTest::newRow("bare name not runnable") << "plain" << "" << 5 << refused;
    QTest::newRow("symbolic link loop") << "./loop" << "" << unlisted + ELOOP << systemText(ELOOP);
    QTest::newRow("name too long")
        << longName << "" << unlisted + ENAMETOOLONG << systemText(ENAMETOOLONG);
    QTest::newRow("program still open for writing")
        << "./busy" << "" << unlisted + ETXTBSY << systemText(ETXTBSY);
    // clang-format on
    // clang-format on
}

void TestLauncher::failures()
{
    QFETCH(QString, program);
    QFETCH(QString, startDir);
    QFETCH(int, code);
    QFETCH(QString, message);
    m_env->createFolder(QStringLiteral("editors"));
    m_env->createFile(QStringLiteral("notes.txt"), "text\n");
    QVERIFY(makeExecutable(m_env->createFile(QStringLiteral("noshebang"), "echo hello\n")));
    QVERIFY(makeExecutable(
        m_env->createFile(QStringLiteral("garbage"), QByteArray("\x01\x02\xfe\xff garbage"))));
    QVERIFY(makeExecutable(
        m_env->createFile(QStringLiteral("badinterp"), "#!/nonexistent/interpreter\n")));
    QVERIFY(!writeRecorder(QStringLiteral("editors/ok"), QStringLiteral("record")).isEmpty());
    // A PATH with no desktop opener on it, and a file there that may not be run.
    const QString bin = m_env->createFolder(QStringLiteral("bin"));
    m_env->createFile(QStringLiteral("bin/plain"), "#!/bin/sh\n");
    usePath(bin);
    // The link's target is its own name in the same folder, so following it never ends and the
    // system gives ELOOP.
    QVERIFY(QFile::link(QStringLiteral("loop"), m_env->path() + QStringLiteral("/loop")));
    // A program that is still being written cannot be run until its writer lets go.
    const QString busyPath = m_env->createFile(QStringLiteral("busy"), "#!/bin/sh\n");
    QVERIFY(makeExecutable(busyPath));
    QFile busy(busyPath);
    // Has to stay open until after Launch: Linux refuses with ETXTBSY to execute a file that is
    // open for writing. The file was made executable beforehand, so that this is the error met.
    QVERIFY(busy.open(QIODevice::ReadWrite));

    TRzLauncher *launcher = m_form->Launcher;
    QSignalSpy finished(launcher, &TRzLauncher::Finished);
    launcher->ProgramName = program;
    // "=" stands for the folder the form would pass, worked out from the program; other values are
    // used as they are.
    launcher->StartDir = startDir == QLatin1String("=") ? ::editorFolder(program) : startDir;
    launcher->Parameters = QStringLiteral("/music/a.wav");
    // No row expects -1, so a Launch that returns without throwing fails the comparison below.
    int raised = -1;
    try {
        launcher->Launch();
    } catch (const ELaunchError &error) {
        raised = error.ErrorCode();
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(raised, code);
    QCOMPARE(launcher->ProgramName, program);
    QVERIFY(!QFileInfo::exists(m_env->path() + QStringLiteral("/record")));
    // A start that failed must not be reported as a program that ended.
    QVERIFY(finished.isEmpty());
}

void TestLauncher::failureReachesErrorBox()
{
    WavFixture::writeSignal(QDir(m_env->path()).filePath(QStringLiteral("long.wav")),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 * 20);
    selectFile(QStringLiteral("long.wav"));
    m_form->FileListBox1Click(m_form->FileListBox1);
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    // The folder exists and only the file in it is missing, which gives code 2 and not 3.
    const QString missing
        = m_env->createFolder(QStringLiteral("editors")) + QStringLiteral("/gone");
    m_form->EditorProgram = missing;
    ModalAnswerer answerer;
    // Set up before the double click, because a modal box would otherwise wait for an answer
    // nobody gives.
    answerer.answerButton(QStringLiteral("OK"));

    // Sent as a signal and not called directly, so the error takes the same way to the box as
    // after a real double click.
    Q_EMIT m_form->FileListBox1->DblClick();

    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Tunewren"));
    // The message from the table with the full stop that the box adds.
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("File was not found."));
    // Playback stays stopped and the launcher keeps what it was given.
    QVERIFY(!m_form->MediaPlayer1->isOpen());
    QVERIFY(!m_form->Timer1->Enabled());
    QCOMPARE(m_form->Launcher->ProgramName, missing);
    QCOMPARE(m_form->Launcher->Parameters, m_form->FileListBox1->FileName());
}

void TestLauncher::documentOpensWithDesktopOpener()
{
    // The recorder takes the name of the desktop opener, and PATH is cut down to its folder so
    // that no installed opener can be found instead.
    const QString opener = writeRecorder(QStringLiteral("bin/xdg-open"), QStringLiteral("record"));
    usePath(QFileInfo(opener).path());
    const QString document = m_env->createFile(QStringLiteral("docs/editor notes.txt"), "text\n");
    TRzLauncher *launcher = m_form->Launcher;
    launcher->ProgramName = document;
    launcher->StartDir = ::editorFolder(document);
    launcher->Parameters = QStringLiteral("/music/a.wav");
    launcher->Launch();

    const Record record = waitForRecord(QStringLiteral("record"));
    // The opener gets the document alone; the launcher's Parameters are not passed on.
    QCOMPARE(record.arguments, QStringList { document });
    QCOMPARE(record.folder, QFileInfo(document).canonicalPath());
}

void TestLauncher::finishedAfterEndAndNoZombie()
{
    const QString editor = writeRecorder(QStringLiteral("tools/ed"), QStringLiteral("record"));
    TRzLauncher *launcher = m_form->Launcher;
    QSignalSpy finished(launcher, &TRzLauncher::Finished);
    launcher->ProgramName = editor;
    launcher->Launch();
    // Launch returns at once; the end is only noticed by the poll.
    QVERIFY(finished.isEmpty());
    const Record record = waitForRecord(QStringLiteral("record"));
    QVERIFY(!record.pid.isEmpty());
    // Runs the event loop until the launcher's poll has noticed the end.
    QTRY_COMPARE(finished.size(), 1);
    // An empty list rules out a zombie as well, since that would still have its entry with state
    // Z.
    QCOMPARE(processState(record.pid), QStringList());
}

void TestLauncher::everyStartedProcessCollected()
{
    const QString waiter
        = writeWaiter(QStringLiteral("tools/wait"), QStringLiteral("pid"), QStringLiteral("go"));
    const QString quick = writeRecorder(QStringLiteral("tools/quick"), QStringLiteral("record"));
    TRzLauncher *launcher = m_form->Launcher;
    QSignalSpy finished(launcher, &TRzLauncher::Finished);
    launcher->ProgramName = waiter;
    launcher->Launch();
    // The first process must be known to be running before the second Launch takes over the watch.
    const QString first = waitForPid(QStringLiteral("pid"));
    launcher->ProgramName = quick;
    launcher->Launch();
    const QString last = waitForRecord(QStringLiteral("record")).pid;

    // Only the last one is watched ...
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(processState(last), QStringList());
    QVERIFY(!processState(first).isEmpty());
    // The state shows that the first process is still waiting for its flag and has not merely
    // ended uncollected.
    QVERIFY(processState(first).value(0) != QLatin1String("Z"));
    // ... but the first is collected as well once it ends.
    m_env->createFile(QStringLiteral("go"));
    QTRY_COMPARE(processState(first), QStringList());
    // The end of the first process adds no second signal: Finished speaks only for the process
    // started last.
    QCOMPARE(finished.size(), 1);
}

void TestLauncher::editorOutlivesLauncher()
{
    const QString waiter
        = writeWaiter(QStringLiteral("tools/wait"), QStringLiteral("pid"), QStringLiteral("go"));
    // A launcher of its own and not the form's, so that the test can destroy it while the program
    // is running.
    auto launcher = std::make_unique<TRzLauncher>();
    launcher->ProgramName = waiter;
    launcher->Launch();
    const QString pid = waitForPid(QStringLiteral("pid"));
    // A session of its own: a hang-up of this program's terminal does not reach it.
    QCOMPARE(processState(pid).value(1), pid);

    // From here on the launcher is gone, so collecting the process cannot depend on that object.
    launcher.reset();
    m_env->createFile(QStringLiteral("go"));
    // It was not stopped with its launcher: it goes on to its very end ...
    QTRY_VERIFY(QFileInfo::exists(m_env->path() + QStringLiteral("/pid.done")));
    // ... and is still collected then.
    QTRY_COMPARE(processState(pid), QStringList());
}

// Supplies main, which creates the application object and runs the slots. As the class with
// Q_OBJECT is defined in this source file, its moc output has to be included below it.
QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's arguments: help and version, a folder or a WAV file to start with, and one
// clear line with exit status 2 for anything else; the desktop entry that passes them.

#include "app/CommandLine.h"
#include "app/ProgramIdentity.h"
#include "app/mainform/MainForm.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/Application.h"
#include "platform/names/NativeName.h"
#include "support/MainFormFixture.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using Action = CommandLine::Action;
// Lets QVariant carry an Action, which addColumn<Action>() and QFETCH rely on in readsArguments.
// It must stay at global scope, ahead of that use.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

/// Creates the file @p name (raw bytes) in @p folder, so that names which are not UTF-8
/// can be made too.
bool createRaw(const QString &folder, const QByteArray &name, const QByteArray &bytes)
{
    // The path is joined as bytes, so a name that is not valid UTF-8 reaches the disk unchanged; a
    // QString on the way would alter it.
    const QByteArray path = NativeName::toNative(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    // close() stands first so that the descriptor is released even after a short or failed write,
    // which the && would otherwise skip.
    return ::close(fd) == 0 && written;
}

QString programPath()
{
    // An unset variable gives an empty path, which programAnswersWithoutDisplay catches with its
    // QFile::exists() check before starting anything.
    return QString::fromLocal8Bit(qgetenv("TUNEWREN_PROGRAM"));
}

QString desktopEntryPath()
{
    return QString::fromLocal8Bit(qgetenv("TUNEWREN_TEST_DATA"))
        + QStringLiteral("/../../resources/desktop/")
        + QString::fromLatin1(ProgramIdentity::kDesktopFileName) + QStringLiteral(".desktop");
}

} // namespace

// Each test gets a fresh scratch tree from init(), with "music" as the current folder. Most tests
// pass raw argument bytes to CommandLine::parse() and check the action, folder, file and message
// it reports. Others run the built program as a child process, show the main form beside a chosen
// file, or read the desktop entry. Text in the data tables uses "@" for the scratch folder, and
// inScratch() fills it in when the row runs.
class TestCommandLine : public MainFormFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsArguments_data();
    void readsArguments();
    void refusesInOneLine_data();
    void refusesInOneLine();
    void keepsNamesAsBytes();
    void programAnswersWithoutDisplay_data();
    void programAnswersWithoutDisplay();
    void startsBesideFileWithItSelected();
    void refusesFolderItCannotEnter();
    void desktopEntryMatchesProgram();

private:
    /// The arguments with "@" standing for the scratch folder.
    QList<QByteArray> inScratch(const QStringList &arguments) const;
};

// Qt Test calls this before each data row, not just once per test, so a row may change the tree or
// the current folder without affecting the next.
void TestCommandLine::init()
{
    createEnvironment();
    m_env->createFolder(QStringLiteral("music/empty"));
    m_env->createFile(QStringLiteral("music/a.wav"), WavFixture::shortWavBytes());
    m_env->createFile(QStringLiteral("music/B.WAV"), WavFixture::shortWavBytes());
    m_env->createFile(QStringLiteral("music/-dash.wav"), WavFixture::shortWavBytes());
    // Serves two refusals: as a file that is not WAV, and as a path component that is not a
    // directory ("notes.txt/a.wav").
    m_env->createFile(QStringLiteral("music/notes.txt"), "not sound");
    // A folder with a WAV-like name, so that a check on the name alone would be caught out.
    m_env->createFolder(QStringLiteral("music/folder.wav"));
    // Relative arguments such as "a.wav", "-dash.wav" and "gone" resolve against this folder, and
    // the child process inherits it.
    QVERIFY(QDir::setCurrent(m_env->path() + QStringLiteral("/music")));
}

// Runs after a failed test too, since a failing QCOMPARE or QVERIFY merely returns from the test
// function.
void TestCommandLine::cleanup()
{
    tearDown();
}

QList<QByteArray> TestCommandLine::inScratch(const QStringList &arguments) const
{
    QList<QByteArray> bytes;
    // The loop takes a copy because replace() changes the string in place. With a scratch folder
    // of /tmp/x, "@/music/a.wav" becomes /tmp/x/music/a.wav; text without "@" stays as it is.
    for (QString argument : arguments)
        bytes.append(argument.replace(QLatin1Char('@'), m_env->path()).toUtf8());
    return bytes;
}

void TestCommandLine::readsArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");

    // clang-format off
    QTest::newRow("nothing: the current folder") << QStringList() << Action::Start << QString() << QString();
    QTest::newRow("--help") << QStringList { "--help" } << Action::ShowHelp << QString() << QString();
    QTest::newRow("-h") << QStringList { "-h" } << Action::ShowHelp << QString() << QString();
    // Help wins even when a valid path comes before it.
    QTest::newRow("--help after a path") << QStringList { "@/music", "--help" } << Action::ShowHelp << QString() << QString();
    QTest::newRow("--version") << QStringList { "--version" } << Action::ShowVersion << QString() << QString();
    QTest::newRow("a folder") << QStringList { "@/music" } << Action::Start << "@/music" << QString();
    // The trailing slash is expected back as typed, not trimmed.
    QTest::newRow("a folder with a trailing slash") << QStringList { "@/music/empty/" } << Action::Start << "@/music/empty/" << QString();
    // What the path is on disk decides, not its suffix: this starts in the folder and selects no
    // file.
    QTest::newRow("a folder named like a WAV file") << QStringList { "@/music/folder.wav" } << Action::Start << "@/music/folder.wav" << QString();
    QTest::newRow("a WAV file") << QStringList { "@/music/a.wav" } << Action::Start << "@/music" << "a.wav";
    QTest::newRow("a WAV file in capitals") << QStringList { "@/music/B.WAV" } << Action::Start << "@/music" << "B.WAV";
    // A bare name has no folder part, so "." is expected rather than an empty folder.
    QTest::newRow("a WAV file in the current folder") << QStringList { "a.wav" } << Action::Start << "." << "a.wav";
    QTest::newRow("a name starting with '-' after --") << QStringList { "--", "-dash.wav" } << Action::Start << "." << "-dash.wav";
    // clang-format on
}

void TestCommandLine::readsArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    const CommandLine command = CommandLine::parse(inScratch(arguments));
    // Checked first, so that an unexpected refusal shows its message in the test's output.
    QCOMPARE(command.problem(), QByteArray());
    QCOMPARE(command.action(), action);
    QCOMPARE(command.startFolder(), inScratch({ folder }).first());
    QCOMPARE(command.fileToSelect(), file.toUtf8());
}

void TestCommandLine::refusesInOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");

    // clang-format off
    QTest::newRow("a missing path") << QStringList { "@/music/gone.wav" } << "tunewren: '@/music/gone.wav': no such file or folder\n";
    // A different reason from a missing file: the path runs through something that is not a
    // directory, and the system's own wording is expected.
    QTest::newRow("a path through a file") << QStringList { "@/music/notes.txt/a.wav" } << "tunewren: '@/music/notes.txt/a.wav': Not a directory\n";
    QTest::newRow("a file that is not WAV") << QStringList { "@/music/notes.txt" } << "tunewren: '@/music/notes.txt': not a folder or a WAV file\n";
    QTest::newRow("a device") << QStringList { "/dev/null" } << "tunewren: '/dev/null': not a folder or a WAV file\n";
    QTest::newRow("an empty path") << QStringList { "" } << "tunewren: an empty path is not a folder or a WAV file\n";
    QTest::newRow("two paths") << QStringList { "a.wav", "B.WAV" } << "tunewren: give one folder or WAV file, not 2 (see tunewren " "--help)\n";
    QTest::newRow("an unknown option") << QStringList { "--play" } << "tunewren: unknown option '--play' (see tunewren --help)\n";
    // Qt's own switches must be refused like any unknown option, and the message names the switch,
    // not the "xcb" after it.
    QTest::newRow("one of Qt's options") << QStringList { "-platform", "xcb" } << "tunewren: unknown option '-platform' (see tunewren --help)\n";
    // The newline in the name must be printed as a backslash and an "n", so the message stays on
    // one line; the last \n is the real line end.
    QTest::newRow("a name with a newline") << QStringList { "@/line\nbreak.wav" } << QStringLiteral("tunewren: '@/line\\nbreak.wav': no such file or folder\n");
    // clang-format on
}

void TestCommandLine::refusesInOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    const CommandLine command = CommandLine::parse(inScratch(arguments));
    QCOMPARE(command.action(), Action::Refuse);
    // The expected line goes through inScratch() as well, so its "@" becomes the same path as in
    // the argument.
    QCOMPARE(QString::fromUtf8(command.problem()), inScratch({ line }).first());
}

void TestCommandLine::keepsNamesAsBytes()
{
    // The byte e9 would open a multi-byte sequence in UTF-8, and the "." after it cannot continue
    // one. That "." also ends the hex escape.
    const QByteArray name("caf\xe9.wav"); // Latin-1, not UTF-8
    QVERIFY(createRaw(m_env->path(), name, WavFixture::shortWavBytes()));
    const QByteArray folder = NativeName::toNative(m_env->path());
    // Built by hand because inScratch() takes QString and encodes to UTF-8, which could not
    // produce this name.
    const CommandLine command = CommandLine::parse(QList<QByteArray> { folder + '/' + name });
    QCOMPARE(command.action(), Action::Start);
    QCOMPARE(command.startFolder(), folder);
    QCOMPARE(command.fileToSelect(), name);
}

void TestCommandLine::programAnswersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // clang-format off
    QTest::newRow("--help") << QStringList { "--help" } << 0 << CommandLine::helpText() << QByteArray();
    // The version the About box shows, letter for letter.
    QTest::newRow("--version") << QStringList { "--version" } << 0 << QByteArray("tunewren 2.1b-32\n") << QByteArray();
    QTest::newRow("a missing path") << QStringList { "gone" } << 2 << QByteArray() << QByteArray("tunewren: 'gone': no such file or folder\n");
    QTest::newRow("an unknown option") << QStringList { "--frobnicate" } << 2 << QByteArray() << QByteArray("tunewren: unknown option '--frobnicate' (see tunewren --help)\n");
    // clang-format on
}

void TestCommandLine::programAnswersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QVERIFY2(QFile::exists(programPath()), "TUNEWREN_PROGRAM names no program");

    // No display of any kind: what is printed must not need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value such as "offscreen" inherited from the test run would hide
    // a need for a display.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    // The arguments are passed as they stand, without inScratch(), so rows for this test cannot
    // use "@".
    program.start(programPath(), arguments);
    // False after 30 seconds, and also when the program could not be started.
    QVERIFY(program.waitForFinished(30000));
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.readAllStandardError(), err);
    QCOMPARE(program.readAllStandardOutput(), out);
    QCOMPARE(program.exitCode(), status);
}

void TestCommandLine::startsBesideFileWithItSelected()
{
    // Leaves "music", so that the check below proves enterStartFolder() really changed the folder.
    QVERIFY(QDir::setCurrent(m_env->path()));
    CommandLine command = CommandLine::parse(inScratch({ "@/music/B.WAV" }));
    QVERIFY(command.enterStartFolder());
    QCOMPARE(FolderPath::current(), m_env->path() + QStringLiteral("/music"));

    m_form = std::make_unique<TMainForm>();
    TApplication::setMainForm(m_form.get());
    // The file is chosen before the form is shown, and the selection must still be there
    // afterwards.
    command.selectStartFile(m_form->FileListBox1);
    QVERIFY(showMainForm());

    TFileListBox *list = m_form->FileListBox1;
    QCOMPARE(list->Directory(), m_env->path() + QStringLiteral("/music"));
    QCOMPARE(list->FileName(), m_env->path() + QStringLiteral("/music/B.WAV"));
    // Selected, not played: nothing was clicked.
    QVERIFY(playbackHalted());
}

void TestCommandLine::refusesFolderItCannotEnter()
{
    // Root is not held back by permission bits, so the refusal could not be provoked.
    if (::geteuid() == 0)
        QSKIP("root enters any folder");
    const QString closed = m_env->createFolder(QStringLiteral("closed"));
    // Read without execute permission lets the owner list the folder's names but not enter it.
    QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner));
    CommandLine command = CommandLine::parse(inScratch({ "@/closed" }));
    QVERIFY(!command.enterStartFolder());
    // The failed entry must turn the command itself into a refusal, with the reason in problem().
    QCOMPARE(command.action(), Action::Refuse);
    QCOMPARE(QString::fromUtf8(command.problem()),
        QStringLiteral("tunewren: cannot open the folder '%1': Permission denied\n").arg(closed));
    // A failed entry leaves the current folder where init() put it.
    QCOMPARE(FolderPath::current(), m_env->path() + QStringLiteral("/music"));
}

void TestCommandLine::desktopEntryMatchesProgram()
{
    QFile entry(desktopEntryPath());
    QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
    // Splitting into lines makes contains() compare whole lines, so a longer Exec line or a stray
    // carriage return would fail.
    const QList<QByteArray> lines = entry.readAll().split('\n');
    // A file manager hands over one file or folder; only WAV types are claimed.
    QVERIFY(lines.contains("Exec=tunewren %f"));
    QVERIFY(lines.contains("MimeType=audio/wav;audio/x-wav;audio/vnd.wave;"));
    QVERIFY(lines.contains(QByteArray("StartupWMClass=") + ProgramIdentity::kApplicationName));

    // Must run before the two comparisons, which read the names back from Qt's global application
    // settings.
    ProgramIdentity::apply();
    QCOMPARE(
        QGuiApplication::desktopFileName(), QString::fromLatin1(ProgramIdentity::kDesktopFileName));
    QCOMPARE(QCoreApplication::applicationName(),
        QString::fromLatin1(ProgramIdentity::kApplicationName));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"

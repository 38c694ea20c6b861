// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: how values are read, what a write leaves of the rest of the file, and
// that a write either replaces the file whole or leaves it exactly as it was.
#include "platform/errors/Exception.h"
#include "platform/ini/IniFile.h"
#include "platform/names/NativeName.h"
#include "support/FileSizeCap.h"
#include "support/TestEnvironment.h"
#include "support/ThrownMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The names used in calls to TIniFile throughout the tests. The data tables spell the same
// section, keys and file name out again inside byte literals, so a change here has to be made in
// those rows as well.
const QString kOptions = QStringLiteral("Options");
const QString kEditor = QStringLiteral("Editor");
const QString kLoop = QStringLiteral("Loop");
const QString kIniName = QStringLiteral("tunewren.ini");

/// The message of a refused write: the path of the file, then why.
QString writeRefused(const QString &path, const QString &reason)
{
    return QStringLiteral("Unable to write to %1: %2").arg(path, reason);
}

/// The home folder the password database gives the user running the tests.
QString passwordHome()
{
    // The entry belongs to the C library and may be overwritten by a later lookup, so the folder
    // is copied into a QString at once and nothing is freed. A user without an entry gives an
    // empty string.
    const passwd *entry = ::getpwuid(::getuid());
    return entry ? QFile::decodeName(entry->pw_dir) : QString();
}

/// The bytes of a literal that may hold NUL bytes, all of them.
template<size_t N> QByteArray rawBytes(const char (&text)[N])
{
    // N counts the NUL the compiler puts after a literal, hence the minus one: a literal of two
    // escaped bytes is an array of 3 and gives 2 bytes. Building the array from the pointer alone
    // would stop at the first NUL inside the text.
    return QByteArray(text, qsizetype(N - 1));
}

/// Runs @p body in a child process as user @p uid (when root) and returns the child's exit
/// status, or -1 when it did not exit normally.
int runAs(uid_t uid, const std::function<int()> &body)
{
    // The child works on a copy of the process, so nothing the body changes in captured variables
    // reaches the parent, and a failed test macro in it would not be recorded. The exit status is
    // the one result that comes back, which is why the bodies return small numbers.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group has to change first, because after setuid() the process no longer has the
        // right to change it. When the tests do not run as root, no switch is tried and the body
        // runs as the current user. Status 90 marks a failed switch and is not used by the bodies.
        if (geteuid() == 0 && (setgid(uid) != 0 || setuid(uid) != 0))
            _exit(90);
        // _exit() ends the child without running exit handlers or destructors, so the copied test
        // objects are not torn down a second time in the child.
        _exit(body());
    }
    int status = 0;
    // The order matters: after a failed fork pid is -1, and waitpid(-1) would wait for some other
    // child. The status is read only after a normal exit, so a child killed by a signal also gives
    // -1.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

/// Runs @p body as an unprivileged user, since permission bits do not stop root.
int runAsNobody(const std::function<int()> &body)
{
    // The same number serves as user and as group. Without root the body keeps the current user,
    // whom permission bits already bind.
    return runAs(65534, body);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. init() and cleanup() surround every
// such run, so each row works in its own TestEnvironment. The usual path is to prepare a file or a
// fault through m_env, act through a TIniFile, then compare the bytes on disk and the entries of
// the config folder. Checks that depend on permissions run in a child process and report by exit
// status.
class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void locatedInConfigFolder_data();
    void locatedInConfigFolder();
    void noHomeFolderRefusesToWrite();
    void loopFlag_data();
    void loopFlag();
    void readText_data();
    void readText();
    void readNeverFailsNorCreates_data();
    void readNeverFailsNorCreates();
    void readProblem_data();
    void readProblem();
    void writeKeepsTheRest_data();
    void writeKeepsTheRest();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
    void writeRefusesLineBreak_data();
    void writeRefusesLineBreak();
    void writeReplacesWholeFile();
    void writeFollowsSymbolicLink();
    void writeCreatesConfigFolder();
    void failedWriteLeavesFile_data();
    void failedWriteLeavesFile();
    void unwritableFolder();
    void oversizedFileLeftAlone_data();
    void oversizedFileLeftAlone();

private:
    // Hidden entries are included so that a temporary file left behind by a write shows up, even
    // one whose name starts with a dot.
    QStringList folderEntries() const;

    // Set only between init() and cleanup(); a data function must not use it.
    std::unique_ptr<TestEnvironment> m_env;
};

void TestIniFile::init()
{
    // Assigning would build the new environment before destroying an old one. cleanup() has
    // already emptied the pointer, so two environments do not overlap.
    m_env = std::make_unique<TestEnvironment>();
}

void TestIniFile::cleanup()
{
    m_env.reset();
}

QStringList TestIniFile::folderEntries() const
{
    return QDir(m_env->configHome())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestIniFile::locatedInConfigFolder_data()
{
    // A null array stands for a variable that is not set, while QByteArray("") is a variable set
    // to nothing. locatedInConfigFolder() tells them apart with isNull(), so the two must not be
    // swapped in the rows.
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QByteArray>("home"); // null: HOME unset
    QTest::addColumn<QString>("expected");
    const QByteArray someHome = "/home/someone";
    // Computed at run time, since the result depends on the account that runs the tests.
    const QString fromDatabase = passwordHome() + "/.config/tunewren.ini";
    // clang-format off
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("/srv/conf") << someHome << "/srv/conf/tunewren.ini";
    QTest::newRow("unset") << QByteArray() << someHome << "/home/someone/.config/tunewren.ini";
    // A relative folder counts as if it were not set, so the path falls back to HOME and not to a
    // folder named conf under the current one.
    QTest::newRow("relative is ignored") << QByteArray("conf") << someHome << "/home/someone/.config/tunewren.ini";
    QTest::newRow("XDG_CONFIG_HOME before a missing HOME") << QByteArray("/srv/conf") << QByteArray() << "/srv/conf/tunewren.ini";
    QTest::newRow("HOME unset: password database") << QByteArray() << QByteArray() << fromDatabase;
    QTest::newRow("HOME empty: password database") << QByteArray() << QByteArray("") << fromDatabase;
    QTest::newRow("HOME relative: password database") << QByteArray() << QByteArray("me") << fromDatabase;
    // The slash must not be doubled in the joined path, because the comparison is made on plain
    // text.
    QTest::newRow("HOME with a trailing slash") << QByteArray() << QByteArray("/home/someone/") << "/home/someone/.config/tunewren.ini";
    // clang-format on
}

void TestIniFile::locatedInConfigFolder()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    const QByteArray oldHome = qgetenv("HOME");
    // A failed QCOMPARE returns from the function at once; the guard puts HOME back on that way
    // out too, before the next row runs.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
    if (home.isNull())
        qunsetenv("HOME");
    else
        qputenv("HOME", home);
    // The current folder must not matter.
    QDir::setCurrent(m_env->path());
    const TIniFile ini(kIniName);
    QCOMPARE(ini.FileName(), kIniName);
    QCOMPARE(ini.FullPath(), expected);
}

void TestIniFile::noHomeFolderRefusesToWrite()
{
    // Only the superuser may switch to an arbitrary user id, and runAs() would otherwise keep the
    // current user, who normally has an entry and therefore a home folder.
    if (::geteuid() != 0)
        QSKIP("only root can become a user the password database does not know");
    // A user without an entry, without HOME and without XDG_CONFIG_HOME has no settings
    // folder; the write must not fall back to the root of the file system.
    const QString rootConfig = QStringLiteral("/.config");
    // The machine may already have such a folder, so the test compares before and after and does
    // not demand that it be absent.
    const bool rootConfigBefore = QFileInfo::exists(rootConfig);
    // The exit status tells which step went wrong: 3 for the path or the reported problem, 4 for a
    // read that did not give the default, 1 for a write that raised nothing, 2 for a wrong
    // message, and 0 when all is as expected.
    const int status = runAs(54321, [] {
        qunsetenv("HOME");
        qunsetenv("XDG_CONFIG_HOME");
        TIniFile ini(kIniName);
        if (!ini.FullPath().isEmpty() || !ini.ReadProblem().contains("no home folder"))
            return 3;
        if (ini.ReadString(kOptions, kEditor, QStringLiteral("dflt")) != QLatin1String("dflt"))
            return 4;
        try {
            ini.WriteString(kOptions, kEditor, QStringLiteral("/bin/ed"));
        } catch (const Exception &error) {
            // With no folder there is no full path, so the message names the bare file name in
            // place of a path.
            return error.message()
                    == writeRefused(
                        kIniName, QStringLiteral("no home folder is known for this user"))
                ? 0
                : 2;
        }
        return 1;
    });
    QCOMPARE(status, 0);
    QCOMPARE(QFileInfo::exists(rootConfig), rootConfigBefore);
}

void TestIniFile::loopFlag_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("on");
    QTest::addColumn<qint32>("number"); // 99 stands for "not a number: the default"
    // clang-format off
    QTest::newRow("1") << QByteArray("Loop=1") << true << 1;
    QTest::newRow("0") << QByteArray("Loop=0") << false << 0;
    QTest::newRow("-1") << QByteArray("Loop=-1") << true << -1;
    QTest::newRow("0x10") << QByteArray("Loop=0x10") << true << 16;
    QTest::newRow("0X0") << QByteArray("Loop=0X0") << false << 0;
    QTest::newRow("$1f") << QByteArray("Loop=$1f") << true << 31;
    // The quotes are removed first and the number is read from what they held. Blanks before the
    // digits are accepted there, but a blank after them, or one before 0x, makes the text no
    // number, as later rows show.
    QTest::newRow("7 with leading blanks") << QByteArray("Loop=\"   7\"") << true << 7;
    QTest::newRow("7 after blanks around =") << QByteArray("Loop =   7") << true << 7;
    QTest::newRow("true") << QByteArray("Loop=true") << false << 99;
    QTest::newRow("0x") << QByteArray("Loop=0x") << false << 99;
    QTest::newRow("1 followed by a letter") << QByteArray("Loop=1a") << false << 99;
    QTest::newRow("above 32-bit range") << QByteArray("Loop=2147483648") << false << 99;
    QTest::newRow("largest 32-bit") << QByteArray("Loop=2147483647") << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so a minus sign put before
    // that literal would give a value of a wider type.
    QTest::newRow("smallest 32-bit") << QByteArray("Loop=-2147483648") << true << qint32(-2147483647 - 1);
    QTest::newRow("below 32-bit range") << QByteArray("Loop=-2147483649") << false << 99;
    // Hexadecimal values are limited to 32 significant bits, and this one needs 33. Zeros in front
    // do not count, so ten digits with the value 1 pass, and eight F digits are taken as a bit
    // pattern, which gives -1.
    QTest::newRow("hex beyond 32 bits") << QByteArray("Loop=$100000000") << false << 99;
    QTest::newRow("0x beyond 32 bits") << QByteArray("Loop=0x1FFFFFFFF") << false << 99;
    QTest::newRow("eight F are -1") << QByteArray("Loop=$FFFFFFFF") << true << -1;
    QTest::newRow("leading zeros are free") << QByteArray("Loop=$0000000001") << true << 1;
    QTest::newRow("plus sign") << QByteArray("Loop=+5") << true << 5;
    QTest::newRow("minus zero") << QByteArray("Loop=-0") << false << 0;
    QTest::newRow("sign alone") << QByteArray("Loop=-") << false << 99;
    QTest::newRow("dollar alone") << QByteArray("Loop=$") << false << 99;
    QTest::newRow("signed hex") << QByteArray("Loop=-$10") << false << 99;
    QTest::newRow("0x after a blank") << QByteArray("Loop=\" 0x10\"") << false << 99;
    QTest::newRow("trailing blank inside quotes") << QByteArray("Loop=\"7 \"") << false << 99;
    QTest::newRow("bad hex digit") << QByteArray("Loop=0x1g") << false << 99;
    QTest::newRow("non-ASCII digit") << QByteArray("Loop=\xd9\xa1") << false << 99;
    QTest::newRow("empty") << QByteArray("Loop=") << false << 99;
    // The null line leaves just an empty line after Editor, so the key is absent and the default
    // applies.
    QTest::newRow("key missing") << QByteArray() << false << 99;
    QTest::newRow("other case") << QByteArray("LOOP=1") << true << 1;
    // clang-format on
}

void TestIniFile::loopFlag()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, on);
    QFETCH(qint32, number);
    m_env->storeSettings("[Options]\nEditor=/usr/bin/audacity\n" + line + "\n");
    const TIniFile ini(kIniName);
    // Any number but zero means on, including negative ones. Text that is no number gives the
    // default, here off.
    QCOMPARE(ini.ReadBool(kOptions, kLoop, false), on);
    QCOMPARE(ini.ReadInteger(kOptions, kLoop, 99), number);
    // A default of on stays on for what is not a number.
    QCOMPARE(ini.ReadBool(kOptions, kLoop, true), number != 0);
}

void TestIniFile::readText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    // The same text is written out in readText() and the two must stay equal. It differs from an
    // empty string, so the rows can tell a key with an empty value from a key that was not found.
    const QString fallback = QStringLiteral("<default>");
    // clang-format off
    QTest::newRow("plain") << QByteArray("[Options]\nEditor=/usr/bin/audacity\n") << "/usr/bin/audacity";
    QTest::newRow("names in other case") << QByteArray("[OPTIONS]\neditor=/bin/ed\n") << "/bin/ed";
    QTest::newRow("blanks around") << QByteArray("  [ Options ]  \n  Editor =  /bin/ed  \n") << "/bin/ed";
    QTest::newRow("inner blanks kept") << QByteArray("[Options]\nEditor=/opt/my  editor/run\n") << "/opt/my  editor/run";
    // A matching pair of quotes is removed and the blanks inside it stay, which is how a value can
    // begin or end with a blank. A quote without its partner is part of the value, as two rows
    // further down.
    QTest::newRow("double quotes") << QByteArray("[Options]\nEditor=\" /bin/ed \"\n") << " /bin/ed ";
    QTest::newRow("single quotes") << QByteArray("[Options]\nEditor='/bin/ed'\n") << "/bin/ed";
    QTest::newRow("unmatched quote") << QByteArray("[Options]\nEditor=\"/bin/ed\n") << "\"/bin/ed";
    QTest::newRow("CRLF") << QByteArray("[Options]\r\nEditor=/bin/ed\r\nLoop=1\r\n") << "/bin/ed";
    QTest::newRow("no final line break") << QByteArray("[Options]\nEditor=/bin/ed") << "/bin/ed";
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Options]\nEditor=/bin/ed\n") << "/bin/ed";
    // The letter d is written as \x64 because a hexadecimal escape takes in every hexadecimal
    // digit that follows: a plain d after \xa9 would become part of that escape and make it too
    // large for a char.
    QTest::newRow("UTF-8") << QByteArray("[Options]\nEditor=/opt/\xc3\xa9\x64iteur\n") << "/opt/\u00e9diteur";
    QTest::newRow("equals in value") << QByteArray("[Options]\nEditor=/bin/a=b\n") << "/bin/a=b";
    QTest::newRow("empty value") << QByteArray("[Options]\nEditor=\n") << "";
    QTest::newRow("first of two keys") << QByteArray("[Options]\nEditor=/one\nEditor=/two\n") << "/one";
    // Only the first section of that name is searched. It has no Editor key, and the one in the
    // second section does not make up for that.
    QTest::newRow("first of two sections") << QByteArray("[Options]\nLoop=1\n[Options]\nEditor=/two\n") << fallback;
    QTest::newRow("other section") << QByteArray("[Other]\nEditor=/bin/ed\n") << fallback;
    QTest::newRow("key after next section") << QByteArray("[Options]\n[Other]\nEditor=/bin/ed\n") << fallback;
    QTest::newRow("no sections") << QByteArray("Editor=/bin/ed\n") << fallback;
    QTest::newRow("commented out") << QByteArray("[Options]\n;Editor=/bin/ed\n#Editor=/bin/vi\n") << fallback;
    QTest::newRow("section prefix") << QByteArray("[Options2]\nEditor=/bin/ed\n") << fallback;
    QTest::newRow("key prefix") << QByteArray("[Options]\nEditorX=/bin/ed\n") << fallback;
    QTest::newRow("line without equals") << QByteArray("[Options]\nEditor\n") << fallback;
    QTest::newRow("binary garbage") << rawBytes("\x00\xff\xfe[\x01=\x02\n\x80\x81") << fallback;
    QTest::newRow("garbage around the key") << rawBytes("\xff\xfe\n[Options]\nEditor=/bin/ed\n\x00\x01") << "/bin/ed";
    // A path in another encoding: the byte comes back as it is, not as U+FFFD.
    QTest::newRow("invalid UTF-8 value, its bytes kept") << QByteArray("[Options]\nEditor=a\xff") << NativeName::fromNative("a\xff");
    QTest::newRow("1100 characters, whole") << "[Options]\nEditor=" + QByteArray(1100, 'e') + "\n" << QString(1100, QLatin1Char('e'));
    QTest::newRow("5000 characters, whole") << "[Options]\nEditor=/" + QByteArray(4999, 'e') + "\nLoop=1\n" << "/" + QString(4999, QLatin1Char('e'));
    // clang-format on
}

void TestIniFile::readText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    m_env->storeSettings(file);
    QCOMPARE(
        TIniFile(kIniName).ReadString(kOptions, kEditor, QStringLiteral("<default>")), expected);
}

void TestIniFile::readNeverFailsNorCreates_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("no file") << "none";
    QTest::newRow("no config folder") << "no folder";
    QTest::newRow("a folder by that name") << "folder";
    QTest::newRow("unreadable file") << "unreadable";
}

void TestIniFile::readNeverFailsNorCreates()
{
    QFETCH(QString, setup);
    if (setup == "no folder")
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_env->configHome() + "/missing"));
    else if (setup == "folder")
        QVERIFY(QDir().mkdir(m_env->settingsFile()));
    else if (setup == "unreadable")
        m_env->storeSettings("[Options]\nEditor=/bin/ed\n");
    // Taken after the setup, so the folder or file made for the row is part of the expected
    // listing and only what reading adds would show.
    const QStringList before = folderEntries();

    const TIniFile ini(kIniName);
    std::function<QString()> read
        = [&] { return ini.ReadString(kOptions, kEditor, QStringLiteral("dflt")); };
    if (setup == "unreadable") {
        QVERIFY(QFile::setPermissions(m_env->settingsFile(), QFileDevice::Permissions()));
        const QByteArray folder = QFile::encodeName(m_env->configHome());
        // Other users need to pass through the folder to reach the file. Without this the child
        // could not see the file at all and would return 2, and the row would test a closed folder
        // instead of a closed file.
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        const int status = runAsNobody([&] {
            if (!QFileInfo::exists(m_env->settingsFile()))
                return 2; // the file must be there, only closed to this user
            return read() == "dflt" && !ini.ReadBool(kOptions, kLoop, false) ? 0 : 1;
        });
        ::chmod(folder.constData(), 0700);
        QCOMPARE(status, 0);
    } else {
        // Checked with the default on, where the child above checks with the default off, so a
        // missing value is seen to follow the caller's default and not a fixed one.
        QCOMPARE(read(), QStringLiteral("dflt"));
        QCOMPARE(ini.ReadBool(kOptions, kLoop, true), true);
    }
    QCOMPARE(folderEntries(), before);
    QVERIFY(!QFileInfo::exists(m_env->configHome() + "/missing"));
}

void TestIniFile::readProblem_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("problem");
    // clang-format off
    QTest::newRow("readable") << "readable" << "";
    QTest::newRow("no file") << "none" << "";
    QTest::newRow("invalid bytes are no problem") << "garbage" << "";
    QTest::newRow("a folder by that name") << "folder" << "it is a folder";
    // A plain open of a pipe for reading waits until somebody opens it for writing. Nobody does
    // here, so a reader that opened it that way would hang the test instead of reporting the
    // problem.
    QTest::newRow("a named pipe by that name") << "fifo" << "it is not a regular file";
    // Here the folder part of the path is a regular file. That is reported, unlike a file or
    // folder that simply does not exist, which counts as having no settings yet.
    QTest::newRow("config folder is a file") << "config is file" << "not a directory";
    QTest::newRow("no permission") << "unreadable" << "permission denied";
    // clang-format on
}

void TestIniFile::readProblem()
{
    QFETCH(QString, setup);
    QFETCH(QString, problem);
    const QByteArray path = QFile::encodeName(m_env->settingsFile());
    if (setup == "readable" || setup == "unreadable")
        m_env->storeSettings("[Options]\nEditor=/bin/ed\n");
    else if (setup == "garbage")
        m_env->storeSettings(rawBytes("\xff\x00\xfe[Options]\nEditor=\x80\n"));
    else if (setup == "folder")
        QVERIFY(QDir().mkdir(m_env->settingsFile()));
    else if (setup == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (setup == "config is file")
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_env->createFile("config")));

    if (setup == "unreadable") {
        QCOMPARE(::chmod(path.constData(), 0), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_env->configHome()).constData(), 0755), 0);
        // The comparison is made inside the child, as its strings cannot come back through the
        // exit status; a mismatch therefore shows only as 1 against 0.
        const int status
            = runAsNobody([&] { return TIniFile(kIniName).ReadProblem() == problem ? 0 : 1; });
        ::chmod(QFile::encodeName(m_env->configHome()).constData(), 0700);
        QCOMPARE(status, 0);
    } else {
        QCOMPARE(TIniFile(kIniName).ReadProblem(), problem);
    }
}

void TestIniFile::writeKeepsTheRest_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    // Editor occurs in two sections and only the one in Options may change. The blanks around its
    // equals sign survive the write, while those after the old value go with the value.
    const QByteArray rich = "; settings\n\n[Sound]\nvolume = 7\n\n[Options]\nLoop=1\n"
                            "Editor = /old/editor   \nextra=x\n\n# last\n[Z]\nEditor=keep\n";
    // clang-format off
    QTest::newRow("value replaced, all else kept") << rich << "/new/editor" << QByteArray("; settings\n\n[Sound]\nvolume = 7\n\n[Options]\nLoop=1\n" "Editor = /new/editor\nextra=x\n\n# last\n[Z]\nEditor=keep\n");
    QTest::newRow("CRLF kept") << QByteArray("[Options]\r\nEditor=/old\r\nLoop=1\r\n") << "/new" << QByteArray("[Options]\r\nEditor=/new\r\nLoop=1\r\n");
    QTest::newRow("key spelling kept") << QByteArray("[OPTIONS]\nEDITOR=/old\n") << "/new" << QByteArray("[OPTIONS]\nEDITOR=/new\n");
    // The new key goes right after Loop=1, ahead of the blank line and the comment, so that the
    // comment stays next to the section it introduces.
    QTest::newRow("key added after the section's last key") << QByteArray("[Options]\nLoop=1\n\n; next\n[Other]\na=b\n") << "/new" << QByteArray("[Options]\nLoop=1\nEditor=/new\n\n; next\n[Other]\na=b\n");
    // The file did not end in a line break, and it still does not after the write; one is added
    // only between the section line and the new key.
    QTest::newRow("key added to an empty section at the end") << QByteArray("[Other]\na=b\n[Options]") << "/new" << QByteArray("[Other]\na=b\n[Options]\nEditor=/new");
    QTest::newRow("key added with CRLF") << QByteArray("[Options]\r\nLoop=1\r\n") << "/new" << QByteArray("[Options]\r\nLoop=1\r\nEditor=/new\r\n");
    // One blank line separates the new section from what came before. The three rows add what is
    // needed for that: one line break after a finished line, two after an unfinished one, and none
    // when the blank line is already there.
    QTest::newRow("section appended") << QByteArray("[Other]\na=b\n") << "/new" << QByteArray("[Other]\na=b\n\n[Options]\nEditor=/new\n");
    QTest::newRow("section appended after missing line break") << QByteArray("[Other]\na=b") << "/new" << QByteArray("[Other]\na=b\n\n[Options]\nEditor=/new\n");
    QTest::newRow("section appended after a blank line") << QByteArray("[Other]\na=b\n\n") << "/new" << QByteArray("[Other]\na=b\n\n[Options]\nEditor=/new\n");
    QTest::newRow("new file") << QByteArray() << "/new" << QByteArray("[Options]\nEditor=/new\n");
    QTest::newRow("empty value keeps the key") << QByteArray("[Options]\nEditor=/old\n") << "" << QByteArray("[Options]\nEditor=\n");
    // Reading strips blanks around a bare value, so without the quotes this one would come back as
    // /new.
    QTest::newRow("blanks at the ends are quoted") << QByteArray("[Options]\nEditor=/old\n") << " /new " << QByteArray("[Options]\nEditor=\" /new \"\n");
    QTest::newRow("garbage elsewhere kept") << rawBytes("\xff\x00\x01\n[Options]\nEditor=/old\n\x80") << "/new" << rawBytes("\xff\x00\x01\n[Options]\nEditor=/new\n\x80");
    // clang-format on
}

void TestIniFile::writeKeepsTheRest()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    // An empty array means that no file is made at all, so the row for a new file tests creation
    // and not the filling of an empty file.
    if (!before.isEmpty())
        m_env->storeSettings(before);
    TIniFile(kIniName).WriteString(kOptions, kEditor, value);
    QCOMPARE(m_env->storedSettings(), after);
    // The settings file must be the only entry afterwards, so no temporary or backup file may
    // remain.
    QCOMPARE(folderEntries(), QStringList { kIniName });
}

void TestIniFile::writtenValueReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks inside") << "/opt/my editor/bin/run it";
    QTest::newRow("leading blank") << " /bin/ed";
    QTest::newRow("trailing blanks") << "/bin/ed  ";
    QTest::newRow("tab at the end") << "/bin/ed\t";
    // These quotes belong to the value. Reading removes one matching pair, so a value written as
    // it stands would come back without them.
    QTest::newRow("quoted") << "\"/bin/ed\"";
    QTest::newRow("single-quoted") << "'x'";
    QTest::newRow("one quote") << "\"";
    QTest::newRow("shell characters") << "/tmp/$(id);`ls`|&<>*?[x]=y";
    QTest::newRow("non-ASCII") << "/opt/\u00e9diteur/\u97f3";
    QTest::newRow("1023 characters") << QString(1023, QLatin1Char('e'));
    QTest::newRow("5000 characters") << "/" + QString(4999, QLatin1Char('e'));
}

void TestIniFile::writtenValueReadsBack()
{
    QFETCH(QString, value);
    m_env->storeSettings("[Options]\nLoop=1\nEditor=/old\n");
    TIniFile ini(kIniName);
    ini.WriteString(kOptions, kEditor, value);
    // The same object that wrote the value reads it, so it must not go on answering with what it
    // saw before the write.
    QCOMPARE(ini.ReadString(kOptions, kEditor, QStringLiteral("<default>")), value);
    QCOMPARE(ini.ReadBool(kOptions, kLoop, false), true);
}

void TestIniFile::writeRefusesLineBreak_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("line feed") << "/bin/ed\nLoop=1";
    QTest::newRow("carriage return") << "/bin/ed\r";
    // Written as it stands, this value would end its own line and add a section line and a Loop
    // key to the file. The write has to refuse the whole value, not cut it at the break.
    QTest::newRow("injected section") << "x\r\n[Options]\r\nLoop=1";
}

void TestIniFile::writeRefusesLineBreak()
{
    QFETCH(QString, value);
    const QByteArray before = "[Options]\nEditor=/old\n";
    m_env->storeSettings(before);
    TIniFile ini(kIniName);
    // The first call proves that an Exception is raised; the second is made to look at its
    // message. The catch block alone would not do, since it is skipped when nothing is raised.
    QVERIFY_THROWS_EXCEPTION(Exception, ini.WriteString(kOptions, kEditor, value));
    try {
        ini.WriteString(kOptions, kEditor, value);
    } catch (const Exception &error) {
        QCOMPARE(error.message(),
            writeRefused(m_env->settingsFile(), QStringLiteral("the value holds a line break")));
    }
    QCOMPARE(m_env->storedSettings(), before);
    QCOMPARE(folderEntries(), QStringList { kIniName });
}

void TestIniFile::writeReplacesWholeFile()
{
    m_env->storeSettings("[Options]\nEditor=/old\n");
    // Mode 0640 is set on purpose: it is neither 0600 nor the 0644 that a common umask gives, so a
    // replacement that did not take over the old mode would be noticed.
    QVERIFY(QFile::setPermissions(m_env->settingsFile(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    struct stat before { };
    QCOMPARE(::stat(QFile::encodeName(m_env->settingsFile()).constData(), &before), 0);

    TIniFile(kIniName).WriteString(kOptions, kEditor, QStringLiteral("/new"));

    struct stat after { };
    QCOMPARE(::stat(QFile::encodeName(m_env->settingsFile()).constData(), &after), 0);
    // A new inode shows the file was replaced by a rename, not rewritten in place.
    QVERIFY(after.st_ino != before.st_ino);
    // The mask drops the file type bits and keeps the permission bits along with the set-id and
    // sticky bits, so an extra bit gained in the replacement would fail the comparison as well.
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(m_env->storedSettings(), QByteArray("[Options]\nEditor=/new\n"));
    QCOMPARE(folderEntries(), QStringList { kIniName });
}

void TestIniFile::writeFollowsSymbolicLink()
{
    const QString real
        = m_env->createFile(QStringLiteral("dotfiles/tunewren.ini"), "[Options]\nEditor=/old\n");
    QVERIFY(QFile::link(real, m_env->settingsFile()));
    TIniFile(kIniName).WriteString(kOptions, kEditor, QStringLiteral("/new"));
    // A rename onto the path of the link would put a regular file in its place and leave the real
    // file with the old value. The write has to resolve the link first; this line and the read of
    // the real file check both halves.
    QVERIFY(QFileInfo(m_env->settingsFile()).isSymLink());
    QFile file(real);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Options]\nEditor=/new\n"));
}

void TestIniFile::writeCreatesConfigFolder()
{
    // Two levels are missing, so the write must create the parents too and not just the last
    // folder.
    const QString folder = m_env->configHome() + QStringLiteral("/deeper/config");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    TIniFile(kIniName).WriteString(kOptions, kEditor, QStringLiteral("/bin/ed"));
    QFile file(folder + QLatin1Char('/') + kIniName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Options]\nEditor=/bin/ed\n"));
    struct stat info { };
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The folder that holds the settings must be open to its owner alone.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
}

void TestIniFile::failedWriteLeavesFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("disk full") << "file size limit" << "file too large";
    QTest::newRow("settings name is a folder") << "folder" << "it is a folder";
    QTest::newRow("config folder is a file") << "config is file" << "its folder cannot be created (not a directory)";
    // clang-format on
}

void TestIniFile::failedWriteLeavesFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QByteArray before = "; mine\n[Options]\nEditor=/old\nLoop=1\n";
    std::unique_ptr<FileSizeCap> limit;
    if (fault == "file size limit") {
        m_env->storeSettings(before);
        // Set only after the old settings are stored, so that the limit meets just the write under
        // test. The value of 4000 characters cannot fit in 1024 bytes.
        limit = std::make_unique<FileSizeCap>(1024);
    } else if (fault == "folder") {
        QVERIFY(QDir().mkdir(m_env->settingsFile()));
    } else {
        m_env->storeSettings(before);
        // The settings file itself is used as a parent folder. The folder below it cannot be
        // created, and the file must come through the attempt untouched.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_env->settingsFile() + "/config"));
    }

    TIniFile ini(kIniName);
    bool raised = false;
    try {
        ini.WriteString(kOptions, kEditor, QString(4000, QLatin1Char('n')));
    } catch (const Exception &error) {
        raised = true;
        // The limit is lifted before the comparison, so that neither it nor the output of a failed
        // check runs under it.
        limit.reset();
        // The path is asked from the object, because in the row with a file as config folder it is
        // not the settings file of m_env.
        QCOMPARE(error.message(), writeRefused(ini.FullPath(), reason));
    }
    limit.reset();
    QVERIFY(raised);
    // In the folder row there is no content to compare; the listing below still expects the one
    // entry of that name, which is then the folder.
    if (fault != "folder")
        QCOMPARE(m_env->storedSettings(), before);
    QCOMPARE(folderEntries(), QStringList { kIniName });
}

void TestIniFile::unwritableFolder()
{
    // Only the folder refuses: the file itself could be written in place, which a safe
    // replace must not fall back to.
    const QByteArray before = "[Options]\nEditor=/old\n";
    m_env->storeSettings(before);
    QVERIFY(QFile::setPermissions(m_env->settingsFile(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther));
    const QByteArray folder = QFile::encodeName(m_env->configHome());
    // Without write permission on the folder no file can be created or renamed in it, while the
    // settings file stays readable and writable for others.
    QCOMPARE(::chmod(folder.constData(), 0555), 0);
    const int status = runAsNobody([&] {
        TIniFile ini(kIniName);
        // Reading has to work first. It shows that the child reaches the file, so a refusal of the
        // write comes from the folder and not from a path it cannot follow.
        if (ini.ReadString(kOptions, kEditor, QString()) != QLatin1String("/old"))
            return 3;
        try {
            ini.WriteString(kOptions, kEditor, QStringLiteral("/new"));
        } catch (const Exception &error) {
            return error.message()
                    == writeRefused(m_env->settingsFile(), QStringLiteral("permission denied"))
                ? 0
                : 2;
        }
        return 1;
    });
    ::chmod(folder.constData(), 0700);
    // The folder's mode is put back before any check, since a failed QCOMPARE returns at once and
    // would leave behind a folder whose entries an ordinary user could not remove.
    QCOMPARE(status, 0);
    QCOMPARE(m_env->storedSettings(), before);
    QCOMPARE(folderEntries(), QStringList { kIniName });
}

void TestIniFile::oversizedFileLeftAlone_data()
{
    QTest::addColumn<qint64>("size"); // the file's size, its settings at its start
    QTest::addColumn<bool>("sparse"); // made by extending it, without writing the rest
    QTest::addColumn<bool>("used");
    // The limit itself is still accepted: 1048576 bytes are read, 1048577 are refused.
    QTest::newRow("exactly 1 MiB is read") << qint64(1 << 20) << false << true;
    QTest::newRow("one byte past 1 MiB") << qint64((1 << 20) + 1) << false << false;
    QTest::newRow("195 MB, sparse") << qint64(195) * 1000 * 1000 << true << false;
}

// A settings file of hundreds of megabytes would hold up the window for seconds on each
// read and each write; it is refused, never rewritten, and reads as empty.
void TestIniFile::oversizedFileLeftAlone()
{
    QFETCH(qint64, size);
    QFETCH(bool, sparse);
    QFETCH(bool, used);
    const QByteArray head = "[Options]\nEditor=/bin/ed\nLoop=1\n";
    QByteArray bytes = head;
    // The filler is one comment line that brings the file to the exact size. The 3 covers the
    // semicolon, the blank and the line break: with 32 bytes of settings, 1048576 - 32 - 3 leaves
    // 1048541 letters. The sparse file is instead extended by truncate(), which adds zeros without
    // writing them.
    if (!sparse)
        bytes += "; " + QByteArray(size - head.size() - 3, 'x') + '\n';
    m_env->storeSettings(bytes);
    const QByteArray path = QFile::encodeName(m_env->settingsFile());
    if (sparse)
        QCOMPARE(::truncate(path.constData(), size), 0);
    struct stat before { };
    QCOMPARE(::stat(path.constData(), &before), 0);
    // Makes sure that the file really has the size of the row, as the rows differ by as little as
    // one byte.
    QCOMPARE(qint64(before.st_size), size);

    TIniFile ini(kIniName);
    // The settings stand at the very start, so a reader that took in only the first part of a
    // large file would still find them. Getting the default shows that the file is not used even
    // in part.
    QCOMPARE(ini.ReadString(kOptions, kEditor, QStringLiteral("none")),
        used ? QStringLiteral("/bin/ed") : QStringLiteral("none"));
    QCOMPARE(ini.ReadBool(kOptions, kLoop, false), used);
    QCOMPARE(ini.IsOversized(), !used);
    // The accepted size ends here; all that follows is about the refusal.
    if (used)
        return;
    const QString reason = QStringLiteral("it is larger (%1 bytes) than the 1 MiB a settings "
                                          "file may be, so it is left as it is and not used")
                               .arg(size);
    QCOMPARE(ini.ReadProblem(), reason);
    QCOMPARE(thrownMessage<Exception>(
                 [&] { ini.WriteString(kOptions, kEditor, QStringLiteral("/usr/bin/x")); }),
        std::optional<QString>(writeRefused(m_env->settingsFile(), reason)));

    struct stat after { };
    QCOMPARE(::stat(path.constData(), &after), 0);
    // The same inode shows that no new file was renamed into place; the same size and modification
    // time speak against a rewrite in place.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QFile file(m_env->settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the settings and the first 16 bytes after them are read, which spares loading 195 MB.
    // The part added by truncate() reads as zeros.
    if (sparse)
        QCOMPARE(file.read(head.size() + 16), head + QByteArray(16, '\0'));
    else
        QCOMPARE(file.readAll(), bytes);
    QCOMPARE(folderEntries(), QStringList { kIniName });
}

// Starts a QCoreApplication without the GUI, so the tests need no display. The moc output is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"

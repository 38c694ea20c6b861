// SPDX-License-Identifier: GPL-3.0-or-later
// The user's own folders as the environment names them, byte for byte: a home folder, a
// data folder or a configuration folder whose name is not UTF-8 (Latin-1 "café", with the
// byte 0xE9) is still the folder the Trash and the settings file go to. Decoded lossily,
// the byte became U+FFFD and both went to a folder that does not exist.
#include "platform/errors/Exception.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/HomeFolder.h"
#include "platform/files/Trash.h"
#include "platform/ini/IniFile.h"
#include "platform/names/NativeName.h"
#include "support/NativeFiles.h"
#include "support/TestEnvironment.h"
#include "support/ThrownMessage.h"

#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kSound = QByteArrayLiteral("RIFF sound bytes");
const QByteArray kLatin1Cafe = QByteArrayLiteral("caf\xe9");
/// What a lossy decoding made of that name, as the system spells it.
const QByteArray kReplacedCafe = QByteArrayLiteral("caf\xef\xbf\xbd");

/// Sets @p name to @p value, or unsets it for a null @p value, for the rest of a case: the
/// TestEnvironment puts XDG_CONFIG_HOME and XDG_DATA_HOME back, cleanup() HOME.
void setVariable(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

class TestHomeFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void homeKeepsItsBytes_data();
    void homeKeepsItsBytes();
    void trashLandsInTheFolder_data();
    void trashLandsInTheFolder();
    void settingsLandInTheFolder_data();
    void settingsLandInTheFolder();
    void settingsLinkToNothingRefused();

private:
    QByteArray scratch(const QByteArray &name = QByteArray()) const;
    /// Makes the folder @p name in the scratch folder, by its bytes; false when refused.
    bool makeFolder(const QByteArray &name) const;

    std::unique_ptr<TestEnvironment> m_env;
    QByteArray m_oldHome;
};

void TestHomeFolder::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_oldHome = qgetenv("HOME");
}

void TestHomeFolder::cleanup()
{
    qputenv("HOME", m_oldHome);
    // Names that are not UTF-8 are beyond the temporary folder's own clean-up.
    NativeFiles::removeContents(scratch());
    m_env.reset();
}

QByteArray TestHomeFolder::scratch(const QByteArray &name) const
{
    const QByteArray folder = NativeName::toNative(m_env->path());
    return name.isEmpty() ? folder : folder + '/' + name;
}

bool TestHomeFolder::makeFolder(const QByteArray &name) const
{
    return ::mkdir(scratch(name).constData(), 0700) == 0;
}

void TestHomeFolder::homeKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("name"); // in the scratch folder; HOME names it
    QTest::addColumn<QByteArray>("spelt"); // how HOME spells it after the scratch folder
    // clang-format off
    QTest::newRow("Latin-1")                    << kLatin1Cafe                << kLatin1Cafe;
    QTest::newRow("UTF-8")                      << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9");
    QTest::newRow("Latin-1, trailing slash")    << kLatin1Cafe                << kLatin1Cafe + '/';
    QTest::newRow("Latin-1, doubled slash")     << kLatin1Cafe                << '/' + kLatin1Cafe;
    QTest::newRow("Latin-1 folder on the way")  << kLatin1Cafe + "/home"     << kLatin1Cafe + "/home";
    // clang-format on
}

// Every path taken from the home folder (the Trash, the settings, the start folder, the
// open dialog) comes back to the system as these very bytes.
void TestHomeFolder::homeKeepsItsBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, spelt);
    QVERIFY(makeFolder(kLatin1Cafe));
    if (name != kLatin1Cafe)
        QVERIFY(makeFolder(name));
    qputenv("HOME", scratch() + '/' + spelt);

    const QString home = homeFolder();

    QCOMPARE(NativeName::toNative(home), scratch(name));
    QCOMPARE(home, NativeName::fromNative(scratch(name)));
}

void TestHomeFolder::trashLandsInTheFolder_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("trash"); // below the scratch folder
    // clang-format off
    QTest::newRow("HOME")          << QByteArray("HOME")          << kLatin1Cafe + "/.local/share/Trash";
    QTest::newRow("XDG_DATA_HOME") << QByteArray("XDG_DATA_HOME") << kLatin1Cafe + "/Trash";
    // clang-format on
}

void TestHomeFolder::trashLandsInTheFolder()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, trash);
    QVERIFY(makeFolder(kLatin1Cafe));
    QVERIFY(makeFolder(kReplacedCafe)); // where the lossy name led: it must stay empty
    if (variable == "HOME")
        setVariable("XDG_DATA_HOME", QByteArray());
    setVariable(variable.constData(), scratch(kLatin1Cafe));
    const QByteArray file = scratch("a.wav");
    QVERIFY(NativeFiles::write(file, kSound));
    const QString path = NativeName::fromNative(file);

    TrashedFile trashed;
    QCOMPARE(Trash::moveToTrash(path, FileIdentity::of(path), &trashed), Trash::Done);

    // On the scratch folder's own file system, so the home Trash takes it, not a volume's.
    QCOMPARE(trashed.trashFolder, scratch(trash));
    QVERIFY(!NativeFiles::exists(file));
    QCOMPARE(NativeFiles::read(scratch(trash) + "/files/a.wav"), kSound);
    QVERIFY(NativeFiles::exists(scratch(trash) + "/info/a.wav.trashinfo"));
    QVERIFY(NativeFiles::entries(scratch(kReplacedCafe)).isEmpty());
    QCOMPARE(Trash::putBack(trashed), Trash::PutBackDone);
    QCOMPARE(NativeFiles::read(file), kSound);
}

void TestHomeFolder::settingsLandInTheFolder_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("named"); // the folder it names, below the scratch folder
    QTest::addColumn<bool>("made"); // whether that folder exists beforehand
    QTest::addColumn<QByteArray>("settings"); // where the file lands, below the scratch folder
    // clang-format off
    QTest::newRow("HOME")                     << QByteArray("HOME")            << kLatin1Cafe           << true  << kLatin1Cafe + "/.config/tunewren.ini";
    QTest::newRow("XDG_CONFIG_HOME")          << QByteArray("XDG_CONFIG_HOME") << kLatin1Cafe           << true  << kLatin1Cafe + "/tunewren.ini";
    QTest::newRow("XDG_CONFIG_HOME, missing") << QByteArray("XDG_CONFIG_HOME") << kLatin1Cafe + "/conf" << false << kLatin1Cafe + "/conf/tunewren.ini";
    // clang-format on
}

// The settings file is found, written (its folders made where missing) and read again in
// the folder the environment names.
void TestHomeFolder::settingsLandInTheFolder()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, named);
    QFETCH(bool, made);
    QFETCH(QByteArray, settings);
    if (made)
        QVERIFY(makeFolder(named));
    if (variable == "HOME")
        setVariable("XDG_CONFIG_HOME", QByteArray());
    setVariable(variable.constData(), scratch(named));

    TIniFile ini(QStringLiteral("tunewren.ini"));
    QCOMPARE(NativeName::toNative(ini.FullPath()), scratch(settings));
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("Editor"), QStringLiteral("/bin/ed"));

    QVERIFY(NativeFiles::read(scratch(settings)).contains("Editor=/bin/ed"));
    QCOMPARE(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Editor"), QString()),
        QStringLiteral("/bin/ed"));
    QCOMPARE(ini.ReadProblem(), QString());
    QVERIFY(!NativeFiles::exists(scratch(kReplacedCafe)));
}

// A settings file that is a link to nothing is not replaced by a file, in a folder of any
// name: the link is the user's.
void TestHomeFolder::settingsLinkToNothingRefused()
{
    QVERIFY(makeFolder(kLatin1Cafe));
    const QByteArray folder = scratch(kLatin1Cafe);
    QCOMPARE(::symlink("nothing.ini", (folder + "/tunewren.ini").constData()), 0);
    setVariable("XDG_CONFIG_HOME", folder);

    TIniFile ini(QStringLiteral("tunewren.ini"));
    const auto message = thrownMessage<Exception>([&] {
        ini.WriteString(
            QStringLiteral("Options"), QStringLiteral("Editor"), QStringLiteral("/bin/ed"));
    });

    QVERIFY(message.has_value());
    QVERIFY2(
        message->endsWith(QStringLiteral("it is a symbolic link to a file that does not exist")),
        qPrintable(*message));
    struct stat entry;
    QCOMPARE(::lstat((folder + "/tunewren.ini").constData(), &entry), 0);
    QVERIFY(S_ISLNK(entry.st_mode));
}

QTEST_GUILESS_MAIN(TestHomeFolder)
#include "tst_homefolder.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The Trash as other desktop programs read it: where a deleted file goes (the home Trash or
// its volume's own), the record written beside it for names of any bytes and length, names
// already taken, volumes where no Trash can be, a file swapped under its name before the
// move, and the way back.
#include "platform/errors/EInOutError.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/Trash.h"
#include "platform/names/NativeName.h"
#include "support/NativeFiles.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"
#include "support/ThrownMessage.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two different contents, so that reading a name back tells which of the two files now stands
// under it.
const QByteArray kSound = QByteArrayLiteral("RIFF sound bytes");
const QByteArray kOther = QByteArrayLiteral("another program's file");

/// "[Trash Info]", the Path line and a deletion date between @p before and @p after.
QString recordProblem(const QByteArray &record, const QByteArray &path, const QDateTime &before,
    const QDateTime &after)
{
    // The caller passes the path already percent-escaped, and the first two lines must match it
    // byte for byte.
    const QByteArray head = "[Trash Info]\nPath=" + path + "\nDeletionDate=";
    if (!record.startsWith(head) || !record.endsWith('\n'))
        return QStringLiteral("record reads: ") + QString::fromLatin1(record);
    // The record starts with a head ending in "=" and itself ends in a newline, so at least that
    // newline follows the head and chopped(1) has a byte to take off.
    const QString date = QString::fromLatin1(record.mid(head.size()).chopped(1));
    // The whole rest of the record must be one date in whole seconds. A further key after it, a
    // zone or a fraction of a second fails here.
    if (!QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
             .match(date)
             .hasMatch())
        return QStringLiteral("deletion date ") + date;
    // No zone is given, so the date is read as local time, which is also what currentDateTime()
    // gives for the two limits.
    const QDateTime when = QDateTime::fromString(date, QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    // The record holds whole seconds, so the lower limit is cut down to its second: with before at
    // 12:00:05.700, a record of 12:00:05 is right though it reads as earlier.
    const QDateTime from = before.addMSecs(-before.time().msec());
    if (when < from || when > after)
        return QStringLiteral("deletion date %1 not between %2 and %3")
            .arg(date, from.toString(Qt::ISODate), after.toString(Qt::ISODate));
    // An empty string means the record is as expected; otherwise the text is shown as the reason
    // for the failure.
    return QString();
}

} // namespace

// Qt Test calls a _data slot first and then, for each of its rows, init(), the test and cleanup().
// So m_env is null while the rows are being built, and each row starts from its own environment.
// The tests place files with raw system calls or NativeFiles, send them through Trash, and then
// look at the folders themselves rather than trust the outcome alone.
class TestTrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void homeTrash_data();
    void homeTrash();
    void takenName_data();
    void takenName();
    void volumeTrash_data();
    void volumeTrash();
    void noTrashOnVolume_data();
    void noTrashOnVolume();
    void changedFileLeftAlone_data();
    void changedFileLeftAlone();
    void vanishedFileReported();
    void putBack_data();
    void putBack();
    void putBackOverTakenName();

private:
    // Without a name this gives the scratch folder itself. Paths are kept as bytes, since some
    // names used here are not valid UTF-8.
    QByteArray scratch(const QByteArray &name = QByteArray()) const;
    QByteArray trashHome() const { return NativeName::toNative(m_env->homeTrash()); }
    /// Mounts a volume of its own on the scratch folder "volume"; false, with the case
    /// skipped, where mounting is not allowed.
    bool mountVolume();
    /// Confirms @p path as it is now, then sends it to the Trash.
    Trash::Outcome trash(const QByteArray &path, TrashedFile *trashed);

    // The order matters: members are destroyed last to first, so the mount goes before the
    // environment whose folder it lies in.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScratchMount> m_volume;
};

void TestTrash::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestTrash::cleanup()
{
    // The mount goes first, as it lies inside the folder that is emptied next. In tests without a
    // volume this does nothing.
    m_volume.reset();
    // Names that are not UTF-8 are beyond the temporary folder's own clean-up.
    NativeFiles::removeContents(scratch());
    // Must come last, because scratch() above asks m_env for the folder's path.
    m_env.reset();
}

QByteArray TestTrash::scratch(const QByteArray &name) const
{
    const QByteArray folder = NativeName::toNative(m_env->path());
    return name.isEmpty() ? folder : folder + '/' + name;
}

bool TestTrash::mountVolume()
{
    // The mount point has to exist before anything can be mounted on it.
    m_env->createFolder(QStringLiteral("volume"));
    m_volume = std::make_unique<ScratchMount>(m_env->path() + QStringLiteral("/volume"), 1 << 20);
    // m_volume is kept even when the mount failed, because callers read whyNot() from it. They
    // call QSKIP themselves, as it returns only from the function it stands in.
    return m_volume->isMounted();
}

Trash::Outcome TestTrash::trash(const QByteArray &path, TrashedFile *trashed)
{
    const QString name = NativeName::fromNative(path);
    // The identity is taken at the moment of the call, so it matches the file. Tests that need
    // something to happen between confirming and moving call Trash directly instead.
    return Trash::moveToTrash(name, FileIdentity::of(name), trashed);
}

void TestTrash::homeTrash_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("nameInTrash");
    QTest::addColumn<QByteArray>("escaped"); // the name as the record's Path ends
    // 251 bytes and the 4 of ".wav" make 255, the longest name common Linux file systems take.
    const QByteArray longest = QByteArray(251, 'x') + ".wav";
    const QByteArray e = "\xc3\xa9"; // é
    // 125 characters of 2 bytes, then "x.wav" with 5, again make 255 bytes.
    const QByteArray longestUtf8 = e.repeated(125) + "x.wav";
    // clang-format off
    QTest::newRow("plain")      << QByteArray("a.wav")         << QByteArray("a.wav")         << QByteArray("a.wav");
    QTest::newRow("spaces")     << QByteArray("two words.wav") << QByteArray("two words.wav") << QByteArray("two%20words.wav");
    // The percent sign must itself be escaped, or a reader would take it for the start of an
    // escape.
    QTest::newRow("percent")    << QByteArray("100%.wav")      << QByteArray("100%.wav")      << QByteArray("100%25.wav");
    // Each byte is escaped as it is, so a name that no text encoding can hold still comes back
    // unchanged.
    QTest::newRow("not UTF-8")  << QByteArray("\xff\xfe.wav")  << QByteArray("\xff\xfe.wav")  << QByteArray("%FF%FE.wav");
    QTest::newRow("UTF-8")      << "caf" + e + ".wav"          << "caf" + e + ".wav"          << QByteArray("caf%C3%A9.wav");
    // The record's name ("<name>.trashinfo") must fit in 255 bytes too.
    QTest::newRow("255 bytes")  << longest << QByteArray(241, 'x') + ".wav" << longest;
    // ".trashinfo" takes 10 of the 255 bytes and ".wav" 4, which leaves 241 for the stem. That
    // would split the 121st two-byte character, so 120 of them (240 bytes) stay. The record's Path
    // still carries the full name.
    QTest::newRow("255 bytes, cut before a character") << longestUtf8 << e.repeated(120) + ".wav" << QByteArray("%C3%A9").repeated(125) + "x.wav";
    // clang-format on
}

void TestTrash::homeTrash()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, nameInTrash);
    QFETCH(QByteArray, escaped);
    struct stat home;
    struct stat here;
    QVERIFY(::stat(QFile::encodeName(m_env->dataHome()).constData(), &home) == 0);
    QVERIFY(::stat(scratch().constData(), &here) == 0);
    // The home Trash is expected only for files on its own file system; elsewhere the volume's
    // Trash would be used and every row would fail.
    if (home.st_dev != here.st_dev)
        QSKIP("the data folder and the scratch folder are on different file systems");
    // The temporary folder's own name needs no escaping, so the expected record is plain.
    QCOMPARE(scratch().toPercentEncoding("/"), scratch());
    QVERIFY(NativeFiles::write(scratch(name), kSound));

    // Taken right before and after the move, these two times bound the deletion date in the
    // record.
    const QDateTime before = QDateTime::currentDateTime();
    TrashedFile trashed;
    QCOMPARE(trash(scratch(name), &trashed), Trash::Done);
    const QDateTime after = QDateTime::currentDateTime();

    QVERIFY(!NativeFiles::exists(scratch(name)));
    // The whole listing is compared, so a leftover under another name would fail as well.
    QCOMPARE(NativeFiles::entries(trashHome() + "/files"), QList<QByteArray> { nameInTrash });
    QCOMPARE(NativeFiles::read(trashHome() + "/files/" + nameInTrash), kSound);
    QCOMPARE(NativeFiles::entries(trashHome() + "/info"),
        QList<QByteArray> { nameInTrash + ".trashinfo" });
    // The Path is absolute here and ends in the original name, even where the name in the Trash
    // was shortened.
    const QString problem
        = recordProblem(NativeFiles::read(trashHome() + "/info/" + nameInTrash + ".trashinfo"),
            scratch() + '/' + escaped, before, after);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(trashed.originalPath, NativeName::fromNative(scratch(name)));
    QCOMPARE(trashed.filePath(), trashHome() + "/files/" + nameInTrash);
}

void TestTrash::takenName_data()
{
    QTest::addColumn<QByteArray>("name");
    // Names without the ".trashinfo" ending, which the test adds when it writes them.
    QTest::addColumn<QList<QByteArray>>("takenRecords");
    QTest::addColumn<QList<QByteArray>>("takenFiles");
    QTest::addColumn<QByteArray>("nameInTrash");
    const QByteArray longest = QByteArray(251, 'x') + ".wav";
    const QByteArray longestInTrash = QByteArray(241, 'x') + ".wav";
    using Names = QList<QByteArray>;
    // clang-format off
    QTest::newRow("record of that name") << QByteArray("a.wav") << Names { "a.wav" } << Names {} << QByteArray("a.2.wav");
    // The record's name is free here, yet the file without one must still block the name from use.
    QTest::newRow("file without a record") << QByteArray("a.wav") << Names {} << Names { "a.wav" } << QByteArray("a.2.wav");
    // One name is held by a record and the next by a file alone, so the count has to pass both and
    // reach 3.
    QTest::newRow("two names taken") << QByteArray("a.wav") << Names { "a.wav" } << Names { "a.2.wav" } << QByteArray("a.3.wav");
    QTest::newRow("no extension") << QByteArray("README") << Names { "README" } << Names {} << QByteArray("README.2");
    // The ".2" comes out of the stem: 239 + 2 + 4 is 245 bytes, and with ".trashinfo" exactly 255.
    QTest::newRow("255 bytes, taken") << longest << Names { longestInTrash } << Names {} << QByteArray(239, 'x') + ".2.wav";
    // clang-format on
}

// The record is made exclusively, so a name someone else's record or file holds is never
// reused; the file takes the next free name.
void TestTrash::takenName()
{
    QFETCH(QByteArray, name);
    QFETCH(QList<QByteArray>, takenRecords);
    QFETCH(QList<QByteArray>, takenFiles);
    QFETCH(QByteArray, nameInTrash);
    // The folders are made by hand, because the taken names must be in place before the first
    // move.
    QVERIFY(QDir().mkpath(m_env->homeTrash() + QStringLiteral("/files")));
    QVERIFY(QDir().mkpath(m_env->homeTrash() + QStringLiteral("/info")));
    for (const QByteArray &taken : takenRecords)
        QVERIFY(NativeFiles::write(trashHome() + "/info/" + taken + ".trashinfo", kOther));
    for (const QByteArray &taken : takenFiles)
        QVERIFY(NativeFiles::write(trashHome() + "/files/" + taken, kOther));
    QVERIFY(NativeFiles::write(scratch(name), kSound));

    TrashedFile trashed;
    QCOMPARE(trash(scratch(name), &trashed), Trash::Done);

    QCOMPARE(trashed.name, nameInTrash);
    QCOMPARE(NativeFiles::read(trashHome() + "/files/" + nameInTrash), kSound);
    // The Path keeps the name the file had, not the numbered one. The names in these rows need no
    // escaping, so they can be compared as they are.
    QVERIFY(NativeFiles::read(trashHome() + "/info/" + nameInTrash + ".trashinfo")
                .startsWith("[Trash Info]\nPath=" + scratch() + '/' + name + '\n'));
    // What the others put there must still hold its own bytes, neither overwritten nor moved.
    for (const QByteArray &taken : takenRecords)
        QCOMPARE(NativeFiles::read(trashHome() + "/info/" + taken + ".trashinfo"), kOther);
    for (const QByteArray &taken : takenFiles)
        QCOMPARE(NativeFiles::read(trashHome() + "/files/" + taken), kOther);
}

void TestTrash::volumeTrash_data()
{
    QTest::addColumn<QString>("shared"); // how "<top>/.Trash" is left
    // The 0 is the user id, so these rows expect the test to run as user 0.
    QTest::addColumn<QByteArray>("trashFolder");
    // clang-format off
    QTest::newRow("no shared Trash")              << "none"       << QByteArray(".Trash-0");
    QTest::newRow("shared Trash, sticky")         << "sticky"     << QByteArray(".Trash/0");
    // Without the sticky bit, any user who can write to the folder could rename or remove
    // another's entries, so the user's own folder is used instead.
    QTest::newRow("shared Trash, not sticky")     << "not sticky" << QByteArray(".Trash-0");
    QTest::newRow("shared Trash is a link")       << "link"       << QByteArray(".Trash-0");
    // clang-format on
}

// On another volume the file stays on it, in a Trash at the volume's top folder, and its
// record names it from there.
void TestTrash::volumeTrash()
{
    QFETCH(QString, shared);
    QFETCH(QByteArray, trashFolder);
    if (!mountVolume())
        QSKIP(qPrintable(m_volume->whyNot()));
    const QByteArray top = scratch("volume");
    if (shared == QLatin1String("sticky") || shared == QLatin1String("not sticky")) {
        QVERIFY(::mkdir((top + "/.Trash").constData(), 0777) == 0);
        // The mode given to mkdir is reduced by the umask, so chmod sets the exact bits the row is
        // about.
        QVERIFY(
            ::chmod((top + "/.Trash").constData(), shared == QLatin1String("sticky") ? 01777 : 0777)
            == 0);
    } else if (shared == QLatin1String("link")) {
        // The link's target is a sticky folder that would do by itself, so being a link is the one
        // thing that rules it out.
        QVERIFY(::mkdir((top + "/elsewhere").constData(), 01777) == 0);
        QVERIFY(::chmod((top + "/elsewhere").constData(), 01777) == 0);
        QVERIFY(::symlink("elsewhere", (top + "/.Trash").constData()) == 0);
    }
    // With the file one folder down, the record's path must show a folder as well as a name.
    QVERIFY(::mkdir((top + "/sub").constData(), 0755) == 0);
    const QByteArray file = top + "/sub/a b%.wav";
    QVERIFY(NativeFiles::write(file, kSound));

    const QDateTime before = QDateTime::currentDateTime();
    TrashedFile trashed;
    QCOMPARE(trash(file, &trashed), Trash::Done);
    const QDateTime after = QDateTime::currentDateTime();

    QVERIFY(!NativeFiles::exists(file));
    const QByteArray trashPath = top + '/' + trashFolder;
    QCOMPARE(trashed.trashFolder, trashPath);
    QCOMPARE(NativeFiles::read(trashPath + "/files/a b%.wav"), kSound);
    // The path is relative to the volume's top, so it stays right when the volume is mounted
    // elsewhere. The slash between folders is not escaped.
    const QString problem = recordProblem(NativeFiles::read(trashPath + "/info/a b%.wav.trashinfo"),
        "sub/a%20b%25.wav", before, after);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    struct stat folder;
    // lstat does not follow links, so a link to a folder would fail the next check.
    QVERIFY(::lstat(trashPath.constData(), &folder) == 0);
    QVERIFY(S_ISDIR(folder.st_mode));
    // Deleted files may be private, so nobody but the owner may look into the folder.
    QCOMPARE(folder.st_mode & 0777, mode_t(0700));
    QVERIFY(NativeFiles::entries(trashHome() + "/files").isEmpty());
    // Nothing may have been put through the link either.
    if (shared == QLatin1String("link"))
        QVERIFY(NativeFiles::entries(top + "/elsewhere").isEmpty());
}

void TestTrash::noTrashOnVolume_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow(".Trash-0 is a file") << "file";
    QTest::newRow(".Trash-0 is a link to a folder") << "link";
    QTest::newRow(".Trash-0 is another user's") << "foreign";
    QTest::newRow("its files folder is a file") << "files";
    QTest::newRow("read-only volume") << "read-only";
}

// Where no Trash can be used the file is left as it was, for the window to ask again.
void TestTrash::noTrashOnVolume()
{
    QFETCH(QString, obstacle);
    if (!mountVolume())
        QSKIP(qPrintable(m_volume->whyNot()));
    const QByteArray top = scratch("volume");
    const QByteArray own = top + "/.Trash-0";
    const QByteArray file = top + "/a.wav";
    // Written before the obstacle is set up, since the read-only row allows no writing afterwards.
    QVERIFY(NativeFiles::write(file, kSound));
    if (obstacle == QLatin1String("file")) {
        QVERIFY(NativeFiles::write(own, kOther));
    } else if (obstacle == QLatin1String("link")) {
        // The target is a proper private folder of the same user, so the row turns on the link
        // alone.
        QVERIFY(::mkdir((top + "/elsewhere").constData(), 0700) == 0);
        QVERIFY(::symlink("elsewhere", own.constData()) == 0);
    } else if (obstacle == QLatin1String("foreign")) {
        QVERIFY(::mkdir(own.constData(), 0700) == 0);
        // The folder has the right name and mode but belongs to someone else. Giving a file away
        // like this takes a privileged process.
        QVERIFY(::chown(own.constData(), 4321, 4321) == 0);
    } else if (obstacle == QLatin1String("files")) {
        QVERIFY(::mkdir(own.constData(), 0700) == 0);
        // The Trash folder itself is fine here; the trouble shows only one level further down.
        QVERIFY(NativeFiles::write(own + "/files", kOther));
    } else {
        // A remount changes the flags of the mount that is already there, so no source or file
        // system type is needed.
        QVERIFY(::mount(nullptr, top.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    }
    // Listed after the obstacle is in place, so the comparison below shows what the failed attempt
    // itself left at the top.
    const QList<QByteArray> before = NativeFiles::entries(top);

    TrashedFile trashed;
    QCOMPARE(trash(file, &trashed), Trash::Unavailable);

    QCOMPARE(NativeFiles::read(file), kSound);
    QCOMPARE(NativeFiles::entries(top), before);
    QVERIFY(NativeFiles::entries(top + "/elsewhere").isEmpty());
    // The file must not be sent to the home Trash as a way round the obstacle.
    QVERIFY(NativeFiles::entries(trashHome() + "/files").isEmpty());
}

void TestTrash::changedFileLeftAlone_data()
{
    QTest::addColumn<bool>("toTrash");
    QTest::newRow("to the Trash") << true;
    QTest::newRow("for good") << false;
}

// Another program renamed the confirmed file away and put another under its name: neither
// is touched.
void TestTrash::changedFileLeftAlone()
{
    QFETCH(bool, toTrash);
    const QString path = NativeName::fromNative(scratch("b.wav"));
    QVERIFY(NativeFiles::write(scratch("b.wav"), kSound));
    // The identity is taken while kSound still stands under the name, as it would be when the user
    // confirms.
    const FileIdentity confirmed = FileIdentity::of(path);
    // A rename keeps the file's inode, so the confirmed file lives on as moved.wav. While it
    // exists its inode number cannot be given to the new b.wav, which keeps the two distinct.
    QVERIFY(::rename(scratch("b.wav").constData(), scratch("moved.wav").constData()) == 0);
    QVERIFY(NativeFiles::write(scratch("b.wav"), kOther));

    TrashedFile trashed;
    // Both ways of deleting must check the identity. Deleting for good leaves nothing to put back,
    // so it takes no TrashedFile.
    const Trash::Outcome outcome = toTrash ? Trash::moveToTrash(path, confirmed, &trashed)
                                           : Trash::deleteForGood(path, confirmed);

    QCOMPARE(outcome, Trash::Changed);
    QCOMPARE(NativeFiles::read(scratch("b.wav")), kOther);
    QCOMPARE(NativeFiles::read(scratch("moved.wav")), kSound);
    QVERIFY(NativeFiles::entries(trashHome() + "/files").isEmpty());
    // A record without its file would show up as an entry that cannot be restored.
    QVERIFY(NativeFiles::entries(trashHome() + "/info").isEmpty());
}

// A file that is simply gone is reported as any delete of a missing file is.
void TestTrash::vanishedFileReported()
{
    const QString path = NativeName::fromNative(scratch("b.wav"));
    QVERIFY(NativeFiles::write(scratch("b.wav"), kSound));
    const FileIdentity confirmed = FileIdentity::of(path);
    QVERIFY(::unlink(scratch("b.wav").constData()) == 0);
    TrashedFile trashed;
    // A missing file comes as an exception with its message, not as an outcome such as Changed.
    QCOMPARE(thrownMessage<EInOutError>([&] { Trash::moveToTrash(path, confirmed, &trashed); }),
        QStringLiteral("File not found"));
    // The failed move must not leave a record behind.
    QVERIFY(NativeFiles::entries(trashHome() + "/info").isEmpty());
}

void TestTrash::putBack_data()
{
    QTest::addColumn<bool>("onVolume");
    QTest::newRow("from the home Trash") << false;
    QTest::newRow("from a volume's Trash") << true;
}

void TestTrash::putBack()
{
    QFETCH(bool, onVolume);
    // The home row stops at the first condition and mounts nothing. When whyNot() is read,
    // mountVolume() has already set m_volume.
    if (onVolume && !mountVolume())
        QSKIP(qPrintable(m_volume->whyNot()));
    // The name is not UTF-8 and holds a space, so it comes back right only if no step passes it
    // through lossy text. The space also ends the hex escape, which would otherwise take in the
    // "a".
    const QByteArray file = onVolume ? scratch("volume/\xff a.wav") : scratch("\xff a.wav");
    QVERIFY(NativeFiles::write(file, kSound));
    TrashedFile trashed;
    QCOMPARE(trash(file, &trashed), Trash::Done);
    QVERIFY(!NativeFiles::exists(file));

    QCOMPARE(Trash::putBack(trashed), Trash::PutBackDone);

    QCOMPARE(NativeFiles::read(file), kSound);
    QVERIFY(!NativeFiles::exists(trashed.filePath()));
    // The record must go with the file, or the Trash would still list something it no longer
    // holds.
    QVERIFY(!NativeFiles::exists(trashed.infoPath()));
}

// Putting back never replaces the file that took the name meanwhile.
void TestTrash::putBackOverTakenName()
{
    QVERIFY(NativeFiles::write(scratch("a.wav"), kSound));
    TrashedFile trashed;
    QCOMPARE(trash(scratch("a.wav"), &trashed), Trash::Done);
    // The name is free during the move and taken only afterwards, so the clash first arises on the
    // way back.
    QVERIFY(NativeFiles::write(scratch("a.wav"), kOther));

    QCOMPARE(Trash::putBack(trashed), Trash::NameTaken);

    // Both files keep their bytes, and the record stays beside the trashed one, so it can still be
    // put back once the name is free.
    QCOMPARE(NativeFiles::read(scratch("a.wav")), kOther);
    QCOMPARE(NativeFiles::read(trashed.filePath()), kSound);
    QVERIFY(NativeFiles::exists(trashed.infoPath()));
}

// This main builds a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer under the file commands: deleting, moving without ever replacing, moving
// to another volume, and the block copy with its same-file, full-disk and protection cases.
#include "platform/errors/EInOutError.h"
#include "platform/errors/ErrorCodes.h"
#include "platform/files/CopyProgress.h"
#include "platform/files/FileOperations.h"
#include "platform/files/RenameNoReplace.h"
#include "platform/posix/UniqueFd.h"
#include "support/DroppedFileRights.h"
#include "support/FileContents.h"
#include "support/FileSizeCap.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Runs the FileOperations functions and the rename helpers beneath them against real files in a
// scratch folder, then checks both what they report and what is left on disk. A typical test
// builds files from its data row, makes one call, and compares the message, return value or errno
// with the row before reading the folders back. Failures matter as much as successes: the source
// must survive them and no partial or temporary file may remain. Tests that depend on permissions
// first drop the thread's file rights and skip when the "probe" folder is still writable; tests
// that need a second volume skip when it cannot be mounted.
class TestFileOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // no row sees files left by the one before it.
    void init();
    void cleanup();

    void deleteFile_data();
    void deleteFile();
    void deleteInProtectedFolder();

    void moveNeverReplaces_data();
    void moveNeverReplaces();
    void renameByLinkNeverReplaces_data();
    void renameByLinkNeverReplaces();
    void moveAcrossVolumes_data();
    void moveAcrossVolumes();
    void renameByLinkReportsAnotherVolume();
    void renameInOpenFolders_data();
    void renameInOpenFolders();

    void copyBlocks_data();
    void copyBlocks();
    void copyOntoItself_data();
    void copyOntoItself();
    void copyErrors_data();
    void copyErrors();
    void copyShortWrite_data();
    void copyShortWrite();
    void copyOntoFullDisk_data();
    void copyOntoFullDisk();
    void copyProtection_data();
    void copyProtection();
    void copyKeepsExisting();
    void copyCancelled_data();
    void copyCancelled();
    void copyPermissions_data();
    void copyPermissions();
    void onlyRegularFilesTravel_data();
    void onlyRegularFilesTravel();

private:
    // Joins by plain text and does not tidy the result: "sub/../a.wav" reaches the tested code
    // exactly as spelt, and an empty name gives the scratch folder's own path with a slash at the
    // end.
    QString path(const QString &relative) const { return m_env->path() + u'/' + relative; }
    /// Lets "nobody" into the scratch folder, which is private to root otherwise.
    void openScratchToEveryone() const { ::chmod(QFile::encodeName(m_env->path()), 0755); }
    /// Whether the permission bits hold for this thread's file rights now.
    bool permissionsApply() const;

    // Made anew by init and released by cleanup, so it is valid only while a test function runs.
    // Paths kept beyond that point lead nowhere.
    std::unique_ptr<TestEnvironment> m_env;
};

namespace {

// Folds the three outcomes of a copy into one string that a row can hold: empty for success,
// "cancelled" when the call returns false, otherwise the error's message. Only EInOutError is
// caught; another exception type passes through to the caller.
QString messageOfCopy(const QString &source, const QString &destination,
    FileOperations::Existing existing = FileOperations::ReplaceExisting)
{
    try {
        if (!FileOperations::CopyFileInBlocks(source, destination, existing))
            return QStringLiteral("cancelled");
    } catch (const EInOutError &error) {
        return error.message();
    }
    return QString();
}

/// Whether the permission bits of @p folder keep the current file rights from creating in it.
bool writingRefusedIn(const QString &folder)
{
    // The folder must exist: a failed open for whatever reason, a missing folder included, counts
    // as refused. O_EXCL makes sure the probe creates a new file and never opens one that is
    // already there, so the unlink below removes only what this function made.
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}

} // namespace

// Besides the scratch folder, each row gets a read-only "probe" folder for permissionsApply. It
// therefore shows up in a listing of the scratch folder itself, and copyShortWrite has to expect
// it there.
void TestFileOperations::init()
{
    m_env = std::make_unique<TestEnvironment>();
    ::chmod(QFile::encodeName(m_env->createFolder(QStringLiteral("probe"))), 0555);
}

// Runs after failed and skipped rows too, so it cannot rely on a test having unlocked its own
// folders.
void TestFileOperations::cleanup()
{
    // Locked folders would keep a user who is not root from removing the scratch folder.
    QDirIterator folders(m_env->path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
        QDirIterator::Subdirectories);
    while (folders.hasNext())
        ::chmod(QFile::encodeName(folders.next()), 0755);
    // Must come after the loop, because entries inside a folder without write permission cannot be
    // removed by an ordinary user.
    m_env.reset();
}

// Asks about the rights held at the moment of the call, so call it after DroppedFileRights is in
// place. Root may write into a 0555 folder regardless; the answer is then false and the caller
// skips instead of failing.
bool TestFileOperations::permissionsApply() const
{
    return writingRefusedIn(path(QStringLiteral("probe")));
}

// An empty message means that the deletion must succeed.
void TestFileOperations::deleteFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("existing file") << "a.wav" << "";
    QTest::newRow("vanished file") << "gone.wav" << "File not found";
    // For the system both vanished rows are the same ENOENT; the expected messages differ, so the
    // file layer has to tell a missing file from a missing folder on the way to it.
    QTest::newRow("vanished folder") << "gone/a.wav" << "Invalid filename";
    // The name looks like a sound file but is a folder. 21 is Linux's EISDIR, which unlink gives
    // for a folder.
    QTest::newRow("a folder") << "folder.wav" << "I/O error 21";
    // clang-format on
}

void TestFileOperations::deleteFile()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    m_env->createFile(QStringLiteral("a.wav"), "x");
    m_env->createFolder(QStringLiteral("folder.wav"));
    QString got;
    // Without an exception "got" stays empty, which is what the success row expects.
    try {
        FileOperations::DeleteFile(path(target));
    } catch (const EInOutError &error) {
        got = error.message();
    }
    QCOMPARE(got, message);
    // "a.wav" may be gone only in the row that targets it. In the three failing rows it stands
    // beside the target and must be untouched.
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("a.wav"))), target != QLatin1String("a.wav"));
}

// Removing a name needs write permission on the folder, not on the file, so locking the folder
// alone is enough to make the deletion fail.
void TestFileOperations::deleteInProtectedFolder()
{
    openScratchToEveryone();
    const QString file = m_env->createFile(QStringLiteral("locked/a.wav"), "keep");
    ::chmod(QFile::encodeName(path(QStringLiteral("locked"))), 0555);
    // Dropped only after the setup, which still needs the right to create and chmod. The guard
    // lives until the function returns, so the check below and the deletion run with the same
    // rights.
    DroppedFileRights rights;
    if (!permissionsApply())
        QSKIP("permission bits do not apply to this process");
    QString got;
    try {
        FileOperations::DeleteFile(file);
    } catch (const EInOutError &error) {
        got = error.message();
    }
    QCOMPARE(got, QStringLiteral("File access denied"));
    QCOMPARE(contents(file), QByteArray("keep"));
}

void TestFileOperations::moveNeverReplaces_data()
{
    // The occupant words are switches read by the test body; an empty one leaves "b.wav" free.
    QTest::addColumn<QString>("occupant"); // what stands at "b.wav" beforehand
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("landsAt"); // where the source's bytes are found afterwards
    // 300 characters exceed the 255 bytes that Linux allows for one name, so the system itself
    // turns this target down.
    const QString tooLong(300, u'x');
    // clang-format off
    QTest::newRow("free name") << "" << "b.wav" << true << "b.wav";
    QTest::newRow("into an existing folder") << "" << "sub/a.wav" << true << "sub/a.wav";
    QTest::newRow("existing file") << "file" << "b.wav" << false << "a.wav";
    QTest::newRow("existing folder") << "folder" << "b.wav" << false << "a.wav";
    // Source and target are the same inode here, yet under two names. Linux's rename() would
    // report success and leave both names standing, so this row must be refused like a foreign
    // file.
    QTest::newRow("hard link of itself") << "hard link" << "b.wav" << false << "a.wav";
    QTest::newRow("symbolic link") << "symbolic link" << "b.wav" << false << "a.wav";
    // With an empty name the target is the scratch folder itself, which must not be taken as a
    // free place.
    QTest::newRow("empty name") << "" << "" << false << "a.wav";
    QTest::newRow("into a missing folder") << "" << "gone/a.wav" << false << "a.wav";
    QTest::newRow("name too long") << "" << tooLong << false << "a.wav";
    // Unlike the hard link, this is the very same directory entry, so there is nothing to replace
    // and the move counts as done. The next row reaches that entry by a detour: comparing the
    // paths as text would not recognise it.
    QTest::newRow("same name") << "" << "a.wav" << true << "a.wav";
    QTest::newRow("same entry spelt otherwise") << "" << "sub/../a.wav" << true << "a.wav";
    // clang-format on
}

// Linux's own rename replaces an existing target; the commands rely on a refusal.
void TestFileOperations::moveNeverReplaces()
{
    QFETCH(QString, occupant);
    QFETCH(QString, target);
    QFETCH(bool, moved);
    QFETCH(QString, landsAt);
    const QString source = m_env->createFile(QStringLiteral("a.wav"), "source");
    m_env->createFolder(QStringLiteral("sub"));
    // Used only for the two kinds of link. The symbolic link's target "a.wav" is relative and
    // resolves beside the link, so it leads to the source.
    const QByteArray occupantPath = QFile::encodeName(path(QStringLiteral("b.wav")));
    if (occupant == QLatin1String("file"))
        m_env->createFile(QStringLiteral("b.wav"), "other");
    else if (occupant == QLatin1String("folder"))
        m_env->createFolder(QStringLiteral("b.wav"));
    else if (occupant == QLatin1String("hard link"))
        QCOMPARE(::link(QFile::encodeName(source).constData(), occupantPath.constData()), 0);
    else if (occupant == QLatin1String("symbolic link"))
        QCOMPARE(::symlink("a.wav", occupantPath.constData()), 0);

    // MoveFile reports a refusal by returning false, also for a missing folder or an overlong
    // name; an exception would fail the row.
    QCOMPARE(FileOperations::MoveFile(source, path(target)), moved);
    // Holds in refused rows as well: "landsAt" is then "a.wav", so the source must still be there
    // with its bytes.
    QCOMPARE(contents(path(landsAt)), QByteArray("source"));
    // Skipped when the bytes are meant to stay at "a.wav", be it a refusal or a move onto itself,
    // since the source must exist then.
    if (landsAt != QLatin1String("a.wav"))
        QVERIFY(!QFileInfo::exists(source));
    if (occupant == QLatin1String("file"))
        QCOMPARE(contents(path(QStringLiteral("b.wav"))), QByteArray("other"));
    if (occupant == QLatin1String("folder"))
        QVERIFY(QFileInfo(path(QStringLiteral("b.wav"))).isDir());
}

void TestFileOperations::renameByLinkNeverReplaces_data()
{
    QTest::addColumn<bool>("occupied");
    // RenameByLink hands back an errno value, with 0 for success, rather than throwing or
    // returning a bool.
    QTest::addColumn<int>("error");
    QTest::newRow("free name") << false << 0;
    QTest::newRow("existing file") << true << int(EEXIST);
}

// The fallback for file systems without a refusing rename must refuse just the same.
void TestFileOperations::renameByLinkNeverReplaces()
{
    QFETCH(bool, occupied);
    QFETCH(int, error);
    const QString source = m_env->createFile(QStringLiteral("a.wav"), "source");
    if (occupied)
        m_env->createFile(QStringLiteral("b.wav"), "other");
    QCOMPARE(FileOperations::RenameByLink(
                 QFile::encodeName(source), QFile::encodeName(path(QStringLiteral("b.wav")))),
        error);
    // The source must be gone exactly when the name was free. Linking without removing the old
    // name would leave the file under both names and fail here.
    QCOMPARE(QFileInfo::exists(source), occupied);
    QCOMPARE(contents(path(QStringLiteral("b.wav"))),
        occupied ? QByteArray("other") : QByteArray("source"));
}

void TestFileOperations::moveAcrossVolumes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<bool>("sourceLocked");
    QTest::addColumn<bool>("moved");
    // 102403 bytes fit on the 1 MiB volume and are not a multiple of 1024, so a lost tail would
    // show.
    QTest::newRow("moved") << qint64(100 * 1024 + 3) << false << false << true;
    QTest::newRow("empty file") << qint64(0) << false << false << true;
    QTest::newRow("name taken there") << qint64(1000) << true << false << false;
    // 2 MiB cannot fit on the 1 MiB volume, so the copying fails partway and has to be cleared
    // away.
    QTest::newRow("disk fills up") << qint64(2 * 1024 * 1024) << false << false << false;
    // Copying works here and only the last step fails. The row expects false and an empty stick,
    // so the finished copy must be taken back, or the file would exist twice.
    QTest::newRow("source cannot be removed") << qint64(1000) << false << true << false;
}

// Samples go to USB sticks: the move copies, flushes, names the copy without replacing and
// only then removes the source. A failure leaves the source whole and nothing behind.
void TestFileOperations::moveAcrossVolumes()
{
    QFETCH(qint64, size);
    QFETCH(bool, occupied);
    QFETCH(bool, sourceLocked);
    QFETCH(bool, moved);
    const QByteArray bytes = pattern(size);
    openScratchToEveryone();
    const QString source = m_env->createFile(QStringLiteral("here/a.wav"), bytes);
    // Readable by others, so that "nobody" can copy it, and unusual, so that keeping it shows.
    ::chmod(QFile::encodeName(source), 0604);
    // The first entry is the access time, the second the modification time. Only the whole seconds
    // of the latter, 1200000000, are compared below, so a volume that drops the 500 nanoseconds
    // still passes.
    const struct timespec times[2] = { { 1000000000, 0 }, { 1200000000, 500 } };
    ::utimensat(AT_FDCWD, QFile::encodeName(source), times, 0);
    const QString stick = m_env->createFolder(QStringLiteral("stick"));
    // Mount before placing the occupant: a file made in the folder earlier would be hidden under
    // the mounted volume and the name there would be free.
    ScratchMount mount(stick, 1024 * 1024);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    if (occupied)
        m_env->createFile(QStringLiteral("stick/a.wav"), "other");
    // Optional because only one row drops its rights, and because they have to come back before
    // the function ends.
    std::optional<DroppedFileRights> rights;
    // A 0555 folder still lets its files be read but not removed, which stops the move at its
    // final step.
    if (sourceLocked) {
        ::chmod(QFile::encodeName(path(QStringLiteral("here"))), 0555);
        rights.emplace();
        if (!permissionsApply())
            QSKIP("permission bits do not apply to this process");
    }

    QCOMPARE(FileOperations::MoveFile(source, stick + QStringLiteral("/a.wav")), moved);
    // Results are inspected with the original rights, so a failed check tells of the move and not
    // of what "nobody" may read.
    rights.reset();

    // The stick may hold the moved file or the earlier occupant, both called "a.wav", and nothing
    // else. A leftover under a temporary name makes the lists differ.
    QStringList expectedThere;
    if (moved || occupied)
        expectedThere << QStringLiteral("a.wav");
    QCOMPARE(entries(stick), expectedThere);
    if (moved) {
        QVERIFY(!QFileInfo::exists(source));
        QVERIFY(contents(stick + QStringLiteral("/a.wav")) == bytes);
        // A copied file would normally get fresh permissions and the current time; a move has to
        // carry both over from the source.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(stick + QStringLiteral("/a.wav")), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0604));
        QCOMPARE(qint64(st.st_mtim.tv_sec), qint64(1200000000));
    } else {
        QVERIFY(contents(source) == bytes);
        if (occupied)
            QCOMPARE(contents(stick + QStringLiteral("/a.wav")), QByteArray("other"));
    }
}

// Where the fallback is taken, another volume must still be told apart from a refusal.
void TestFileOperations::renameByLinkReportsAnotherVolume()
{
    const QString source = m_env->createFile(QStringLiteral("a.wav"), "source");
    const QString stick = m_env->createFolder(QStringLiteral("stick"));
    ScratchMount mount(stick, 64 * 1024);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    // The name on the stick is free, so EXDEV can only come from the volume boundary. Without that
    // distinct value a caller could not tell when copying is the way forward.
    QCOMPARE(FileOperations::RenameByLink(
                 QFile::encodeName(source), QFile::encodeName(stick + QStringLiteral("/a.wav"))),
        int(EXDEV));
    QCOMPARE(contents(source), QByteArray("source"));
}

void TestFileOperations::renameInOpenFolders_data()
{
    // The fallback itself, as a file system without RENAME_NOREPLACE gets it.
    QTest::addColumn<bool>("byLink");
    QTest::addColumn<QString>("occupant"); // what has the new name beforehand
    QTest::addColumn<int>("error");
    // clang-format off
    QTest::newRow("free name")                    << false << ""              << 0;
    // The same five situations are run through both ways of renaming and must give the same errno,
    // so callers need not know which way was taken.
    QTest::newRow("file there")                   << false << "file"          << int(EEXIST);
    QTest::newRow("folder there")                 << false << "folder"        << int(EEXIST);
    // The link points to nothing, so a check that follows links would call the name free. The name
    // is taken all the same.
    QTest::newRow("dangling link there")          << false << "dangling link" << int(EEXIST);
    QTest::newRow("source gone")                  << false << "no source"     << int(ENOENT);
    QTest::newRow("free name, by link")           << true  << ""              << 0;
    QTest::newRow("file there, by link")          << true  << "file"          << int(EEXIST);
    QTest::newRow("folder there, by link")        << true  << "folder"        << int(EEXIST);
    QTest::newRow("dangling link there, by link") << true  << "dangling link" << int(EEXIST);
    QTest::newRow("source gone, by link")         << true  << "no source"     << int(ENOENT);
    // clang-format on
}

// Every command that names a file (a move, the Trash, the way back, a temporary file's
// commit) goes through this one rename: the names count in the folders as they were opened,
// whatever became of their paths or of the current folder since, and a name that is taken,
// even by a link to nothing, is never replaced.
void TestFileOperations::renameInOpenFolders()
{
    QFETCH(bool, byLink);
    QFETCH(QString, occupant);
    QFETCH(int, error);
    if (occupant != QLatin1String("no source"))
        m_env->createFile(QStringLiteral("from/a.wav"), "source");
    // Needed for the "no source" row, where no file was created and the folder would otherwise be
    // missing when it is opened below.
    m_env->createFolder(QStringLiteral("from"));
    m_env->createFolder(QStringLiteral("to"));
    const QString there = path(QStringLiteral("to/b.wav"));
    if (occupant == QLatin1String("file"))
        m_env->createFile(QStringLiteral("to/b.wav"), "other");
    else if (occupant == QLatin1String("folder"))
        m_env->createFolder(QStringLiteral("to/b.wav"));
    else if (occupant == QLatin1String("dangling link"))
        QCOMPARE(::symlink("nothing", QFile::encodeName(there).constData()), 0);
    // An O_PATH descriptor stands for the folder itself, not for its path, and is enough as the
    // starting point of the *at() calls. O_DIRECTORY makes the open fail on anything that is not a
    // folder.
    const UniqueFd from(
        ::open(QFile::encodeName(path(QStringLiteral("from"))).constData(), O_PATH | O_DIRECTORY));
    const UniqueFd to(
        ::open(QFile::encodeName(path(QStringLiteral("to"))).constData(), O_PATH | O_DIRECTORY));
    QVERIFY(from.isOpen() && to.isOpen());
    // Neither the folder's path nor the current folder may lead the names anywhere else.
    QVERIFY(QFile::rename(path(QStringLiteral("from")), path(QStringLiteral("moved"))));
    // "from" now names a second folder with its own "a.wav", while the open descriptor still means
    // the one now called "moved". Resolving by the old path or by the current folder would
    // therefore pick up the decoy.
    m_env->createFile(QStringLiteral("from/a.wav"), "decoy");
    QDir::setCurrent(path(QStringLiteral("from")));

    const int got = byLink ? renameByLinkAt(from.get(), "a.wav", to.get(), "b.wav")
                           : renameNoReplaceAt(from.get(), "a.wav", to.get(), "b.wav");

    QCOMPARE(got, error);
    // Checked in each row: if the decoy is gone, the rename used a path instead of the descriptor.
    QCOMPARE(contents(path(QStringLiteral("from/a.wav"))), QByteArray("decoy"));
    // The checks after this block describe refusals only, so a successful row ends here.
    if (error == 0) {
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("moved/a.wav"))));
        QCOMPARE(contents(there), QByteArray("source"));
        return;
    }
    // After a refusal the source is looked for in "moved", where its folder went after it was
    // opened.
    if (occupant != QLatin1String("no source"))
        QCOMPARE(contents(path(QStringLiteral("moved/a.wav"))), QByteArray("source"));
    if (occupant == QLatin1String("file"))
        QCOMPARE(contents(there), QByteArray("other"));
    else if (occupant == QLatin1String("folder"))
        QVERIFY(QFileInfo(there).isDir());
    else if (occupant == QLatin1String("dangling link"))
        QVERIFY(QFileInfo(there).isSymLink());
    else
        QVERIFY(!QFileInfo::exists(there));
}

void TestFileOperations::copyBlocks_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("overLongerFile");
    QTest::newRow("empty") << qint64(0) << false;
    // These three sizes sit around the 2048-byte block edge, where a wrong loop end would lose the
    // tail or add to it.
    QTest::newRow("one byte short of a block") << qint64(2047) << false;
    QTest::newRow("one block") << qint64(2048) << false;
    QTest::newRow("one byte over a block") << qint64(2049) << false;
    // 3145733 bytes are 1536 full blocks and a last one of 5 bytes.
    QTest::newRow("a few megabytes") << qint64(3 * 1024 * 1024 + 5) << false;
    // The old file has 10000 bytes and the new one 2049; writing over it without cutting it off
    // would leave 7951 old bytes at the end.
    QTest::newRow("over a longer file") << qint64(2049) << true;
}

void TestFileOperations::copyBlocks()
{
    QFETCH(qint64, size);
    QFETCH(bool, overLongerFile);
    const QByteArray bytes = pattern(size);
    const QString source = m_env->createFile(QStringLiteral("a.wav"), bytes);
    const QString destination = path(QStringLiteral("to/a.wav"));
    if (overLongerFile)
        m_env->createFile(QStringLiteral("to/a.wav"), QByteArray(10000, 'z'));
    else
        m_env->createFolder(QStringLiteral("to"));
    QVERIFY(FileOperations::CopyFileInBlocks(source, destination));
    QVERIFY(contents(destination) == bytes);
    QVERIFY(contents(source) == bytes);
}

void TestFileOperations::copyOntoItself_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("same path") << "same path";
    QTest::newRow("same folder spelt otherwise") << "spelt otherwise";
    QTest::newRow("hard link") << "hard link";
    QTest::newRow("symbolic link") << "symbolic link";
    // Protection and sameness both apply here. The row still expects the same-file error, not
    // "File access denied".
    QTest::newRow("symbolic link to a read-only file") << "read-only";
}

// Nothing here refuses a second open of the source for writing, and emptying the
// destination would then wipe out the source.
void TestFileOperations::copyOntoItself()
{
    QFETCH(QString, form);
    const QByteArray bytes = pattern(5000);
    const QString source = m_env->createFile(QStringLiteral("a.wav"), bytes);
    const QString other = m_env->createFolder(QStringLiteral("other")) + QStringLiteral("/a.wav");
    // Stays at "other/a.wav" for the links, which are created under that name below. The first two
    // forms need no second entry and only spell the source's path.
    QString destination = other;
    if (form == QLatin1String("same path"))
        destination = source;
    else if (form == QLatin1String("spelt otherwise"))
        destination = path(QStringLiteral("other/../a.wav"));
    else if (form == QLatin1String("hard link"))
        QCOMPARE(::link(QFile::encodeName(source), QFile::encodeName(other)), 0);
    else
        QCOMPARE(::symlink(QFile::encodeName(source), QFile::encodeName(other)), 0);
    // The chmod is done on the source, which is also what the symbolic link leads to.
    if (form == QLatin1String("read-only"))
        ::chmod(QFile::encodeName(source), 0444);

    try {
        (void)FileOperations::CopyFileInBlocks(source, destination);
        // Reached only if the copy returned normally, whether with true or false; both count as a
        // missing refusal.
        QFAIL("the copy onto itself was not refused");
    } catch (const EInOutError &error) {
        // The number 32 is the value of IoErrorCode::SharingViolation, not a Linux errno like the
        // other numbered messages here.
        QCOMPARE(error.ErrorCode(), IoErrorCode::SharingViolation);
        QCOMPARE(error.message(), QStringLiteral("I/O error 32"));
    }
    QVERIFY(contents(source) == bytes);
    // The refusal must also leave the link a link, not a regular file put in its place.
    if (form == QLatin1String("symbolic link"))
        QVERIFY(QFileInfo(other).isSymLink());
}

void TestFileOperations::copyErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("source vanished") << "gone.wav" << "to/a.wav" << "File not found";
    QTest::newRow("destination folder missing") << "a.wav" << "gone/a.wav" << "Invalid filename";
    // The destination path is the folder "to" itself. The copy must not slip into it as
    // "to/a.wav", which the empty listing at the end confirms.
    QTest::newRow("destination is a folder") << "a.wav" << "to" << "I/O error 21";
    // clang-format on
}

void TestFileOperations::copyErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, message);
    m_env->createFile(QStringLiteral("a.wav"), "source");
    m_env->createFolder(QStringLiteral("to"));
    QCOMPARE(messageOfCopy(path(source), path(destination)), message);
    QCOMPARE(contents(path(QStringLiteral("a.wav"))), QByteArray("source"));
    // A source that cannot be opened leaves no empty destination behind.
    QVERIFY(entries(path(QStringLiteral("to"))).isEmpty());
}

void TestFileOperations::copyShortWrite_data()
{
    QTest::addColumn<int>("cap");
    QTest::addColumn<QString>("message");
    // 3000 cuts the second block short; at 4096 the third block is refused outright.
    QTest::newRow("write cut short") << 3000 << "Disk full";
    // 4096 is exactly two blocks, so the third write gets nothing through and fails with EFBIG, 27
    // on Linux.
    QTest::newRow("write refused") << 4096 << "I/O error 27";
}

// A write that takes part of a block without an error is a failure, not the end of the copy.
void TestFileOperations::copyShortWrite()
{
    QFETCH(int, cap);
    QFETCH(QString, message);
    const QByteArray bytes = pattern(10000);
    const QString source = m_env->createFile(QStringLiteral("a.wav"), bytes);
    const QString destination = path(QStringLiteral("b.wav"));
    QString got;
    {
        // The inner scope lifts the cap before the checks below.
        FileSizeCap limit(cap);
        got = messageOfCopy(source, destination);
    }
    QCOMPARE(got, message);
    // Nothing half-written is left, under the final name or a temporary one.
    QCOMPARE(
        entries(m_env->path()), QStringList({ QStringLiteral("a.wav"), QStringLiteral("probe") }));
    QVERIFY(contents(source) == bytes);
}

void TestFileOperations::copyOntoFullDisk_data()
{
    // An empty value means that no file stands on the stick beforehand.
    QTest::addColumn<QByteArray>("older");
    QTest::newRow("new name") << QByteArray();
    QTest::newRow("over a file of that name") << QByteArray("an older take");
}

// A full stick once left a truncated file in place of the one the user had there.
void TestFileOperations::copyOntoFullDisk()
{
    QFETCH(QByteArray, older);
    const QByteArray bytes = pattern(256 * 1024);
    const QString source = m_env->createFile(QStringLiteral("a.wav"), bytes);
    const QString stick = m_env->createFolder(QStringLiteral("stick"));
    // 64 KiB for a source of 256 KiB: the copy starts well and runs out of room on the way. As in
    // the move test, the mount has to come before the older file.
    ScratchMount mount(stick, 64 * 1024);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QString destination = stick + QStringLiteral("/a.wav");
    if (!older.isEmpty())
        m_env->createFile(QStringLiteral("stick/a.wav"), older);
    // 28 is ENOSPC: here the system refuses the write with an error, unlike the short write that
    // gives "Disk full".
    QCOMPARE(messageOfCopy(source, destination), QStringLiteral("I/O error 28"));
    // The older file must come through with its bytes intact, so it cannot be emptied or replaced
    // before the new copy is complete.
    QCOMPARE(entries(stick), older.isEmpty() ? QStringList() : QStringList { "a.wav" });
    if (!older.isEmpty())
        QCOMPARE(contents(destination), older);
    QVERIFY(contents(source) == bytes);
}

void TestFileOperations::copyProtection_data()
{
    QTest::addColumn<QString>("locked"); // what is write-protected
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("destination folder") << "folder" << "File access denied";
    // The folder is writable in this row, and a rename would replace a read-only file without
    // complaint, since it needs rights on the folder only. The copy therefore has to respect the
    // file's own protection.
    QTest::newRow("existing destination file") << "destination" << "File access denied";
    // Reading is all a copy needs from its source, so this row succeeds.
    QTest::newRow("source file") << "source" << "";
    // clang-format on
}

void TestFileOperations::copyProtection()
{
    QFETCH(QString, locked);
    QFETCH(QString, message);
    openScratchToEveryone();
    const QString source = m_env->createFile(QStringLiteral("a.wav"), "source");
    const QString folder = m_env->createFolder(QStringLiteral("to"));
    const QString destination = folder + QStringLiteral("/a.wav");
    ::chmod(QFile::encodeName(folder), 0777);
    if (locked == QLatin1String("destination")) {
        m_env->createFile(QStringLiteral("to/a.wav"), "other");
        ::chmod(QFile::encodeName(destination), 0444);
    }
    if (locked == QLatin1String("source"))
        ::chmod(QFile::encodeName(source), 0444);
    if (locked == QLatin1String("folder"))
        ::chmod(QFile::encodeName(folder), 0555);

    // Comes after each chmod above, because only a file's owner or root may change its mode.
    DroppedFileRights rights;
    if (!permissionsApply())
        QSKIP("permission bits do not apply to this process");
    QCOMPARE(messageOfCopy(source, destination), message);
    QCOMPARE(contents(source), QByteArray("source"));
    // The "folder" row has no check of its own here: its message is compared above and nothing
    // stood in the folder before.
    if (locked == QLatin1String("source"))
        QCOMPARE(contents(destination), QByteArray("source"));
    if (locked == QLatin1String("destination"))
        QCOMPARE(contents(destination), QByteArray("other"));
}

// The user said "do not replace": a file that turned up meanwhile is not replaced either.
void TestFileOperations::copyKeepsExisting()
{
    const QString source = m_env->createFile(QStringLiteral("a.wav"), "source");
    const QString destination = m_env->createFile(QStringLiteral("to/a.wav"), "other");
    // 17 is EEXIST. This differs from a cancelled copy, which raises no error, so the caller can
    // tell the two apart.
    QCOMPARE(messageOfCopy(source, destination, FileOperations::KeepExisting),
        QStringLiteral("I/O error 17"));
    QCOMPARE(contents(destination), QByteArray("other"));
    // Catches a temporary file left beside the kept one.
    QCOMPARE(entries(path(QStringLiteral("to"))), QStringList { "a.wav" });
}

void TestFileOperations::copyCancelled_data()
{
    QTest::addColumn<QByteArray>("older");
    QTest::newRow("new name") << QByteArray();
    QTest::newRow("over a file of that name") << QByteArray("an older take");
}

void TestFileOperations::copyCancelled()
{
    QFETCH(QByteArray, older);
    const QString source = m_env->createFile(QStringLiteral("a.wav"), pattern(10000));
    m_env->createFolder(QStringLiteral("to"));
    const QString destination = path(QStringLiteral("to/a.wav"));
    if (!older.isEmpty())
        m_env->createFile(QStringLiteral("to/a.wav"), older);
    CopyProgress progress;
    // Set before the call, so the outcome does not depend on how fast the copy runs.
    progress.cancelled = true;
    // Cancelling is reported by false, not by an exception, and must leave the folder as it was:
    // empty, or with the older file unchanged.
    QVERIFY(!FileOperations::CopyFileInBlocks(
        source, destination, FileOperations::ReplaceExisting, &progress));
    QCOMPARE(entries(path(QStringLiteral("to"))),
        older.isEmpty() ? QStringList() : QStringList { "a.wav" });
    if (!older.isEmpty())
        QCOMPARE(contents(destination), older);
}

void TestFileOperations::copyPermissions_data()
{
    QTest::addColumn<int>("olderMode"); // -1: no file of that name yet
    QTest::addColumn<int>("expected");
    // The umask can be read only by setting it, so it is set to 0 for a moment and put back by the
    // next line.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0666 & ~022 = 0644.
    QTest::newRow("new file: what the umask allows") << -1 << int(0666 & ~mask);
    QTest::newRow("replaced file keeps its own") << 0640 << 0640;
}

// The copy is written under another name, which must not leave it private (0600) or
// change the permissions of the file it replaces.
void TestFileOperations::copyPermissions()
{
    // The source gets 0604, which differs from 0640 and from 0644, so permissions taken over from
    // the source would show. A move to another volume does keep them; a copy does not.
    QFETCH(int, olderMode);
    QFETCH(int, expected);
    const QString source = m_env->createFile(QStringLiteral("a.wav"), "source");
    ::chmod(QFile::encodeName(source), 0604);
    const QString destination = path(QStringLiteral("to/a.wav"));
    m_env->createFolder(QStringLiteral("to"));
    if (olderMode >= 0) {
        // The explicit chmod after creation makes the mode exactly 0640, whatever the umask took
        // away.
        m_env->createFile(QStringLiteral("to/a.wav"), "older");
        ::chmod(QFile::encodeName(destination), mode_t(olderMode));
    }
    QCOMPARE(messageOfCopy(source, destination), QString());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(destination), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), expected);
}

void TestFileOperations::onlyRegularFilesTravel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("folder") << "folder";
}

// A listed file can become something else: a named pipe once hung the window in open(),
// a link to /dev/zero once filled the disk. Both the copy and the move to another volume
// refuse them at once and leave nothing behind.
void TestFileOperations::onlyRegularFilesTravel()
{
    QFETCH(QString, kind);
    const QString source = path(QStringLiteral("a.wav"));
    const QByteArray native = QFile::encodeName(source);
    // The test needs each of these to be refused before any data is read: opening a pipe for
    // reading waits for a writer, and /dev/zero never reaches an end.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
    else
        m_env->createFolder(QStringLiteral("a.wav"));
    const QString to = m_env->createFolder(QStringLiteral("to"));
    QString copied;
    {
        // Should the check fail, /dev/zero ends at this cap rather than at a full disk.
        FileSizeCap cap(1024 * 1024);
        copied = messageOfCopy(source, to + QStringLiteral("/a.wav"));
    }
    // The text names the full source path and arrives as an EInOutError, the one type that
    // messageOfCopy catches.
    QCOMPARE(copied, source + QStringLiteral(" is not a regular file"));
    QVERIFY(entries(to).isEmpty());

    // A second volume is needed because a rename within one volume moves a directory entry without
    // reading the file; here the contents would have to be copied.
    const QString stick = m_env->createFolder(QStringLiteral("stick"));
    ScratchMount mount(stick, 1024 * 1024);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    // The same refusal reaches the caller as false here, where the copy throws.
    QVERIFY(!FileOperations::MoveFile(source, stick + QStringLiteral("/a.wav")));
    QVERIFY(entries(stick).isEmpty());
    // The source entry must still stand. exists() follows a link to its target, so the second test
    // accepts the link for itself.
    QVERIFY(QFileInfo(source).exists() || QFileInfo(source).isSymLink());
}

// These tests need no window system, so they run on a QCoreApplication and work without a display.
QTEST_GUILESS_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"

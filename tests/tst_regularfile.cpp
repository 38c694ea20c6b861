// SPDX-License-Identifier: GPL-3.0-or-later
// The one open step behind the player, the settings file and the file commands: only a
// regular file comes back open, ready for blocking reads, and nothing else can hang it.
#include "platform/posix/RegularFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

class TestRegularFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void onlyRegularFilesOpen_data();
    void onlyRegularFilesOpen();
    void openedInItsFolder_data();
    void openedInItsFolder();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void TestRegularFile::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestRegularFile::cleanup()
{
    m_env.reset();
}

void TestRegularFile::onlyRegularFilesOpen_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("links");
    QTest::addColumn<int>("result");
    // The kind of file the status names; 0 where the open itself is refused.
    QTest::addColumn<int>("kind");

    const int follow = RegularFile::FollowLinks;
    const int refuse = RegularFile::RefuseLinks;
    const int notRegular = RegularFile::kNotRegular;
    // clang-format off
    QTest::newRow("regular file") << "file" << follow << 0 << int(S_IFREG);
    QTest::newRow("link to a regular file, followed") << "link" << follow << 0 << int(S_IFREG);
    QTest::newRow("link to a regular file, refused") << "link" << refuse << ELOOP << 0;
    // Without O_NONBLOCK this open would wait for a writer and the case would never end.
    QTest::newRow("named pipe with no writer") << "fifo" << follow << notRegular << int(S_IFIFO);
    QTest::newRow("folder") << "folder" << follow << notRegular << int(S_IFDIR);
    QTest::newRow("character device") << "/dev/null" << follow << notRegular << int(S_IFCHR);
    QTest::newRow("link to a character device") << "link to /dev/zero" << follow << notRegular << int(S_IFCHR);
    QTest::newRow("missing file") << "missing" << follow << ENOENT << 0;
    // clang-format on
}

void TestRegularFile::onlyRegularFilesOpen()
{
    QFETCH(QString, setup);
    QFETCH(int, links);
    QFETCH(int, result);
    QFETCH(int, kind);

    const QByteArray contents("RIFF and the rest");
    const QString file = m_env->createFile(QStringLiteral("a.wav"), contents);
    QByteArray path = QFile::encodeName(m_env->path() + QStringLiteral("/b.wav"));
    if (setup == "file")
        path = QFile::encodeName(file);
    else if (setup == "link")
        QCOMPARE(::symlink(QFile::encodeName(file).constData(), path.constData()), 0);
    else if (setup == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (setup == "folder")
        path = QFile::encodeName(m_env->createFolder(QStringLiteral("b.wav")));
    else if (setup == "link to /dev/zero")
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    else if (setup.startsWith(QLatin1Char('/')))
        path = QFile::encodeName(setup);

    UniqueFd fd;
    struct stat status { };
    QCOMPARE(RegularFile::openForReading(path, RegularFile::Links(links), fd, status), result);
    if (kind != 0)
        QCOMPARE(int(status.st_mode & S_IFMT), kind);
    QCOMPARE(fd.isOpen(), result == 0);
    if (result != 0)
        return;

    // Left non-blocking, reads on some file systems would fail with EAGAIN; and the
    // descriptor must not leak into the editor the program starts.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    QVERIFY(flags >= 0);
    QCOMPARE(flags & O_NONBLOCK, 0);
    QCOMPARE(flags & O_ACCMODE, O_RDONLY);
    QVERIFY(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC);
    QCOMPARE(qint64(status.st_size), qint64(contents.size()));
    char buffer[64];
    QCOMPARE(::read(fd.get(), buffer, sizeof buffer), ssize_t(contents.size()));
    QCOMPARE(QByteArray(buffer, contents.size()), contents);
}

void TestRegularFile::openedInItsFolder_data()
{
    onlyRegularFilesOpen_data();
}

// The confirmed file of a command is opened by its name in its folder's descriptor: the same
// refusals hold there, and the name is the folder's, not the current folder's, where a
// decoy of that name stands.
void TestRegularFile::openedInItsFolder()
{
    QFETCH(QString, setup);
    QFETCH(int, links);
    QFETCH(int, result);
    QFETCH(int, kind);

    const QByteArray contents("RIFF and the rest");
    const QString file = m_env->createFile(QStringLiteral("folder/a.wav"), contents);
    QByteArray folder = QFile::encodeName(m_env->path() + QStringLiteral("/folder"));
    QByteArray name = "b.wav";
    const QByteArray path = folder + '/' + name;
    if (setup == "file")
        name = "a.wav";
    else if (setup == "link")
        QCOMPARE(::symlink("a.wav", path.constData()), 0);
    else if (setup == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (setup == "folder")
        m_env->createFolder(QStringLiteral("folder/b.wav"));
    else if (setup == "link to /dev/zero")
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    else if (setup.startsWith(QLatin1Char('/'))) {
        folder = "/dev";
        name = QFile::encodeName(setup.mid(5)); // the rows name devices in /dev
    }
    m_env->createFile(QStringLiteral("current/a.wav"), "decoy");
    m_env->createFile(QStringLiteral("current/b.wav"), "decoy");
    QDir::setCurrent(m_env->path() + QStringLiteral("/current"));
    const UniqueFd opened(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    QVERIFY(opened.isOpen());

    UniqueFd fd;
    struct stat status { };
    QCOMPARE(RegularFile::openForReading(opened.get(), name, RegularFile::Links(links), fd, status),
        result);
    if (kind != 0)
        QCOMPARE(int(status.st_mode & S_IFMT), kind);
    QCOMPARE(fd.isOpen(), result == 0);
    if (result != 0)
        return;
    QCOMPARE(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
    char buffer[64];
    QCOMPARE(::read(fd.get(), buffer, sizeof buffer), ssize_t(contents.size()));
    QCOMPARE(QByteArray(buffer, contents.size()), contents);
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"

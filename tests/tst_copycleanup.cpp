// SPDX-License-Identifier: GPL-3.0-or-later
// A copy that never outlives the program: ended in the middle by kill -9, by the signals
// of a logout or a shutdown (SIGTERM, SIGHUP) or by Ctrl+C, the destination folder holds
// exactly what it held before, hidden names included; with its folder renamed meanwhile,
// the copy lands whole in the renamed folder and nothing is left anywhere. Both on file
// systems with unnamed files and on those without (where a short hidden name stands in).
// The copy runs in a child process (tests/faultinject/copy_in_child) that holds its second
// write until the test has done its part.
#include "support/FileContents.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/wait.h>

namespace {

const QByteArray kOldCopy = "an older recording of that name";

QByteArray sourceBytes()
{
    return pattern(64 * 1024 + 777);
}

/// Every entry of @p folder, hidden ones too, with its bytes.
QMap<QString, QByteArray> entriesOf(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    const QDir dir(folder);
    for (const QString &name :
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        entries.insert(
            name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return entries;
}

QString describe(const QMap<QString, QByteArray> &entries)
{
    QStringList parts;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        parts << QStringLiteral("%1 (%2 bytes)").arg(it.key()).arg(it.value().size());
    return parts.join(QStringLiteral(", "));
}

/// The copy in a child process, held in its second write.
class HeldCopy {
public:
    HeldCopy(bool replace, bool named, const QString &source, const QString &destination)
    {
        m_process.setProgram(
            QCoreApplication::applicationDirPath() + QStringLiteral("/faultinject/copy_in_child"));
        m_process.setArguments({ replace ? QStringLiteral("replace") : QStringLiteral("new"),
            named ? QStringLiteral("named") : QStringLiteral("unnamed"), source, destination });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~HeldCopy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    /// Waits until the copy is held in the middle.
    bool waitHolding()
    {
        return m_process.waitForStarted() && QTest::qWaitFor([&] {
            m_process.waitForReadyRead(50);
            m_read += m_process.readAll();
            return m_read.contains("holding\n");
        });
    }
    /// Sends @p signal and waits for the process to end; true when the signal ended it.
    bool endBy(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        return m_process.waitForFinished() && m_process.exitStatus() == QProcess::CrashExit;
    }
    /// Lets the copy go on to its end; what it said of the result.
    QByteArray finish()
    {
        m_process.write("go\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished();
        m_read += m_process.readAll();
        return m_read.mid(m_read.indexOf("holding\n") + 8).trimmed();
    }

private:
    QProcess m_process;
    QByteArray m_read;
};

} // namespace

class TestCopyCleanup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endedInTheMiddle_data();
    void endedInTheMiddle();
    void folderRenamedMeanwhile_data();
    void folderRenamedMeanwhile();
};

void TestCopyCleanup::endedInTheMiddle_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("replace");
    const struct {
        int signal;
        const char *name;
    } signals_[] = { { SIGKILL, "kill -9" }, { SIGTERM, "SIGTERM" }, { SIGINT, "SIGINT" },
        { SIGHUP, "SIGHUP" } };
    for (const auto &entry : signals_) {
        for (const bool named : { false, true }) {
            // Nothing can remove a name once the process is killed outright.
            if (named && entry.signal == SIGKILL)
                continue;
            for (const bool replace : { false, true }) {
                QTest::addRow("%s, %s, %s", entry.name, named ? "no unnamed files" : "unnamed file",
                    replace ? "over a file of that name" : "new name")
                    << entry.signal << named << replace;
            }
        }
    }
}

void TestCopyCleanup::endedInTheMiddle()
{
    QFETCH(int, signal);
    QFETCH(bool, named);
    QFETCH(bool, replace);
    TestEnvironment env;
    const QString source = env.createFile(QStringLiteral("a.wav"), sourceBytes());
    const QString other = env.createFolder(QStringLiteral("other"));
    if (replace)
        env.createFile(QStringLiteral("other/a.wav"), kOldCopy);
    const QMap<QString, QByteArray> before = entriesOf(other);

    HeldCopy copy(replace, named, source, other + QStringLiteral("/a.wav"));
    QVERIFY(copy.waitHolding());
    // Without unnamed files the bytes are seen going to a short hidden name.
    const QMap<QString, QByteArray> meanwhile = entriesOf(other);
    QCOMPARE(meanwhile.size(), before.size() + (named ? 1 : 0));
    if (named) {
        const QStringList added
            = QStringList(meanwhile.keys()).filter(QStringLiteral(".tunewren-"));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().size(), 16);
    }
    QVERIFY(copy.endBy(signal));
    const QMap<QString, QByteArray> after = entriesOf(other);
    QVERIFY2(after == before, qPrintable(describe(after)));
}

void TestCopyCleanup::folderRenamedMeanwhile_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("finished");
    QTest::newRow("unnamed file, copy goes on") << false << true;
    QTest::newRow("no unnamed files, copy goes on") << true << true;
    QTest::newRow("unnamed file, SIGTERM") << false << false;
    QTest::newRow("no unnamed files, SIGTERM") << true << false;
}

// The folder is held open, so the copy follows it to its new name and the clean-up
// finds the hidden name there.
void TestCopyCleanup::folderRenamedMeanwhile()
{
    QFETCH(bool, named);
    QFETCH(bool, finished);
    TestEnvironment env;
    const QString source = env.createFile(QStringLiteral("a.wav"), sourceBytes());
    const QString other = env.createFolder(QStringLiteral("other"));
    const QString renamed = env.path() + QStringLiteral("/renamed");

    HeldCopy copy(false, named, source, other + QStringLiteral("/a.wav"));
    QVERIFY(copy.waitHolding());
    QVERIFY(QDir().rename(other, renamed));
    if (finished) {
        QCOMPARE(copy.finish(), QByteArray("done"));
        const QMap<QString, QByteArray> after = entriesOf(renamed);
        QVERIFY2(
            after.keys() == QStringList { QStringLiteral("a.wav") }, qPrintable(describe(after)));
        QCOMPARE(after.value(QStringLiteral("a.wav")), sourceBytes());
    } else {
        QVERIFY(copy.endBy(SIGTERM));
        const QMap<QString, QByteArray> after = entriesOf(renamed);
        QVERIFY2(after.isEmpty(), qPrintable(describe(after)));
    }
    QVERIFY(!QFileInfo::exists(other));
    QCOMPARE(entriesOf(env.path()).keys(),
        QStringList({ QStringLiteral("a.wav"), QStringLiteral("renamed") }));
}

QTEST_MAIN(TestCopyCleanup)
#include "tst_copycleanup.moc"

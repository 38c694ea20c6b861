// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StallingMount.h"

#include "support/PrivateMountNamespace.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Runs a separate file system program over a test folder and talks to it through a temporary
// control folder. The constructor checks what the mount needs, starts the program and polls the
// mount table; the first step that fails leaves its reason in m_whyNot and m_mounted false. From
// then on the blocked state is read from marker files in the control folder, and release() writes
// one byte to a pipe there. The destructor releases before it ends the program.
constexpr int kMountWaitMs = 10000;
constexpr int kExitWaitMs = 10000;

} // namespace

QString StallingMount::builtProgram(const char *underBuild)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../")
        + QString::fromUtf8(underBuild);
}

StallingMount::StallingMount(
    const QString &source, const QString &mountPoint, qint64 stallOffset, Stalls stalls)
    : m_mountPoint(mountPoint)
{
#ifndef TUNEWREN_STALLFS
    Q_UNUSED(source);
    Q_UNUSED(stallOffset);
    Q_UNUSED(stalls);
    m_whyNot = QStringLiteral("the stalling file system was not built (no libfuse3)");
#else
    // A trial open, closed at once: a missing device or right is then reported with its own errno.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        m_whyNot = QStringLiteral("no /dev/fuse: %1").arg(strerror(errno));
        return;
    }
    ::close(fuse);
    // Must come before the program starts: a child inherits the namespace, so its mount shows in
    // this process's mount table.
    if (const int error = enterPrivateMountNamespace()) {
        m_whyNot = QStringLiteral("no private mount namespace: %1").arg(strerror(error));
        return;
    }
    if (!m_control.isValid()) {
        m_whyNot = QStringLiteral("no folder for the file system's control pipe");
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments { source, mountPoint, QString::number(stallOffset), m_control.path() };
    if (stalls == ReadsAndChanges)
        arguments << QStringLiteral("changes");
    m_process.start(builtProgram(TUNEWREN_STALLFS), arguments);
    if (!m_process.waitForStarted()) {
        m_whyNot = QStringLiteral("the stalling file system does not start: %1")
                       .arg(m_process.errorString());
        return;
    }
    (void)QTest::qWaitFor(
        [this] { return mountShows() || m_process.state() != QProcess::Running; }, kMountWaitMs);
    // The wait also ends when the program dies or the time runs out, so the table is asked again.
    if (!mountShows()) {
        m_whyNot = QStringLiteral("the stalling file system did not mount (exit code %1)")
                       .arg(m_process.exitCode());
        m_process.kill();
        m_process.waitForFinished();
        return;
    }
    m_mounted = true;
#endif
}

StallingMount::~StallingMount()
{
    // Also the state left by a constructor that gave up before the start or killed the program.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Reads still waiting would keep the program from ending.
    release();
    m_process.terminate();
    if (!m_process.waitForFinished(kExitWaitMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    // A killed program may leave its mount behind; the lazy detach works even while files on it
    // are open.
    if (mountShows())
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

QString StallingMount::path(const QString &name) const
{
    return m_mountPoint + u'/' + name;
}

bool StallingMount::readBlocked() const
{
    return QFile::exists(blockedMarker());
}

QString StallingMount::blockedMarker() const
{
    return m_control.filePath(QStringLiteral("blocked"));
}

bool StallingMount::changeBlocked() const
{
    return QFile::exists(m_control.filePath(QStringLiteral("blocked-change")));
}

void StallingMount::release()
{
    // Makes a second call harmless, such as the destructor's after the test's own. A failed write
    // leaves the flag false, so a later call tries again.
    if (m_released || !m_control.isValid())
        return;
    const QByteArray pipe = QFile::encodeName(m_control.filePath(QStringLiteral("release")));
    // The file system holds the pipe open for reading, so this neither blocks nor fails.
    const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    m_released = ::write(fd, "x", 1) == 1;
    ::close(fd);
}

bool StallingMount::mountShows() const
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The spaces around the path make it match a whole field: "/tmp/a" does not match "/tmp/ab".
    const QByteArray point = ' ' + QFile::encodeName(m_mountPoint) + ' ';
    const QByteArray all = table.readAll();
    for (const QByteArray &line : all.split('\n')) {
        if (line.contains(point) && line.contains("tunewren-stallfs"))
            return true;
    }
    return false;
}

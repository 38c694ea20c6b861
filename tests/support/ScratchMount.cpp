// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScratchMount.h"

#include "support/PrivateMountNamespace.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

// Mounts in the constructor and keeps the reason in m_whyNot if a step fails; the object is then
// still usable, but not mounted.
ScratchMount::ScratchMount(const QString &folder, qint64 bytes, Access access)
    : m_folder(folder)
{
    if (const int error = enterPrivateMountNamespace()) {
        m_whyNot = QStringLiteral("no private mount namespace: %1").arg(strerror(error));
        return;
    }
    // Mode 1777 lets any user write there, as in /tmp, so a test that dropped root's rights still
    // can.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=1777";
    const unsigned long flags = access == ReadOnly ? MS_RDONLY : 0;
    if (::mount("tunewren-test", QFile::encodeName(folder).constData(), "tmpfs", flags,
            options.constData())
        != 0) {
        m_whyNot = QStringLiteral("cannot mount a tmpfs: %1").arg(strerror(errno));
        return;
    }
    m_mounted = true;
}

int ScratchMount::unmount()
{
    if (!m_mounted)
        return EINVAL;
    if (::umount2(QFile::encodeName(m_folder).constData(), 0) != 0)
        return errno;
    // Keeps the destructor from unmounting a second time.
    m_mounted = false;
    return 0;
}

ScratchMount::~ScratchMount()
{
    // Detached lazily, so that a file still open in the volume does not leave the mount on the
    // test's folder.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TemporaryFile.h"

#include "platform/files/FileOperations.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

TemporaryFile::TemporaryFile(const QByteArray &target)
    : m_target(target)
{
    // A name of the target's own, so that a stray one left by a crash says what it was.
    const QByteArray stem = folderOf(target) + "/." + nameOf(target) + ".tunewren-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_path = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // 0666 lets the umask decide, as for any file the user makes.
        m_fd = UniqueFd(
            ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (m_fd.isOpen() || errno != EEXIST)
            break;
    }
    if (!m_fd.isOpen())
        m_path.clear();
}

TemporaryFile::~TemporaryFile()
{
    const int saved = errno;
    m_fd.close();
    if (!m_committed && !m_path.isEmpty())
        ::unlink(m_path.constData());
    errno = saved;
}

int TemporaryFile::flushAndClose()
{
    if (::fsync(m_fd.get()) != 0)
        return errno;
    return m_fd.close();
}

int TemporaryFile::commit(bool replace)
{
    if (replace) {
        if (::rename(m_path.constData(), m_target.constData()) != 0)
            return errno;
    } else if (const int error = FileOperations::RenameNoReplace(m_path, m_target)) {
        return error;
    }
    m_committed = true;
    flushFolderOf(m_target);
    return 0;
}

void flushFolderOf(const QByteArray &path)
{
    UniqueFd folder(::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen())
        (void)::fsync(folder.get());
}

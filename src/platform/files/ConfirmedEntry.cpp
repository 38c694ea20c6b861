// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/ConfirmedEntry.h"

#include "platform/files/NativePathParts.h"
#include "platform/names/NativeName.h"

#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

ConfirmedEntry::ConfirmedEntry(const QString &path, const FileIdentity &confirmed)
    : m_confirmed(confirmed)
{
    const NativePathParts parts = NativePathParts::split(NativeName::toNative(path));
    m_name = parts.name;
    // O_PATH: the folder is only a place to act in, so no read right is needed on it.
    m_folder = UniqueFd(::open(parts.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.isOpen()) {
        m_error = errno;
        return;
    }
    recheck();
}

ConfirmedEntry::State ConfirmedEntry::recheck()
{
    if (!m_folder.isOpen())
        return m_state = Unreadable;
    struct stat entry;
    if (::fstatat(m_folder.get(), m_name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        m_error = errno;
        // A name that has gone is as much a change as a name that stands for another file.
        m_state = m_error == ENOENT ? Changed : Unreadable;
        return m_state;
    }
    const FileIdentity now(quint64(entry.st_dev), quint64(entry.st_ino));
    m_state = m_confirmed.isValid() && now == m_confirmed ? Same : Changed;
    return m_state;
}

int ConfirmedEntry::openForReading(
    RegularFile::Links links, UniqueFd &fd, struct stat &status) const
{
    return RegularFile::openForReading(m_folder.get(), m_name, links, fd, status);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TemporaryFile.h"

#include "platform/files/FileIdentity.h"
#include "platform/files/NativePathParts.h"
#include "platform/files/RenameNoReplace.h"
#include "platform/files/TemporaryNameCleanup.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kAttempts = 100;

// Short and of its own: a name built from the final one would pass the system's limit of
// 255 bytes for a final name near it.
QByteArray hiddenName()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QByteArrayLiteral(".tunewren-");
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

// The file systems that have no unnamed files say so in one of these ways.
bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

void flushFolder(int folder)
{
    UniqueFd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.isOpen())
        (void)::fsync(readable.get());
}

} // namespace

TemporaryFile::TemporaryFile(const QByteArray &target)
{
    const NativePathParts parts = NativePathParts::split(target);
    m_name = parts.name;
    // O_PATH: the folder is only a place to act in, so a folder without read rights works.
    m_folder = UniqueFd(::open(parts.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.isOpen())
        return;
    // 0666 lets the umask decide, as for any file the user makes.
    m_fd = UniqueFd(::openat(m_folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (m_fd.isOpen()) {
        m_unnamed = true;
        return;
    }
    if (!noUnnamedFiles(errno))
        return;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        m_hidden = hiddenName();
        m_fd = UniqueFd(::openat(m_folder.get(), m_hidden.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (m_fd.isOpen() || errno != EEXIST)
            break;
    }
    if (!m_fd.isOpen()) {
        m_hidden.clear();
        return;
    }
    const int saved = errno;
    m_cleanupSlot = TemporaryNameCleanup::remember(m_folder.get(), m_hidden.constData());
    errno = saved;
}

TemporaryFile::~TemporaryFile()
{
    const int saved = errno;
    m_fd.close();
    m_handle.close();
    if (!m_committed && !m_hidden.isEmpty())
        ::unlinkat(m_folder.get(), m_hidden.constData(), 0);
    // Forgotten before the folder's descriptor closes, whose number may be reused.
    TemporaryNameCleanup::forget(m_cleanupSlot);
    m_folder.close();
    errno = saved;
}

int TemporaryFile::flushAndClose()
{
    if (::fsync(m_fd.get()) != 0)
        return errno;
    if (m_unnamed) {
        // The link needs the file open; a handle that cannot write keeps it, so that the
        // close, which can report a late write error, comes before the file has a name.
        char proc[40];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", m_fd.get());
        m_handle = UniqueFd(::open(proc, O_PATH | O_CLOEXEC));
        if (!m_handle.isOpen())
            return 0; // linked through the writing descriptor, which then stays open
    }
    return m_fd.close();
}

int TemporaryFile::linkAs(const QByteArray &name)
{
    const int source = m_handle.isOpen() ? m_handle.get() : m_fd.get();
    // The /proc form needs no privilege; AT_EMPTY_PATH did on kernels before 6.10, and
    // serves where /proc is not mounted.
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", source);
    if (::linkat(AT_FDCWD, proc, m_folder.get(), name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    if (::linkat(source, "", m_folder.get(), name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno;
}

int TemporaryFile::commitUnnamed(bool replace)
{
    if (!replace)
        return linkAs(m_name);
    // A link cannot replace, a rename can: the file gets a hidden name for the moment
    // between the two, and the signal clean-up knows it.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        m_hidden = hiddenName();
        m_cleanupSlot = TemporaryNameCleanup::remember(m_folder.get(), m_hidden.constData());
        const int error = linkAs(m_hidden);
        if (error == 0)
            break;
        TemporaryNameCleanup::forget(m_cleanupSlot);
        m_cleanupSlot = -1;
        m_hidden.clear();
        if (error != EEXIST)
            return error;
    }
    if (m_hidden.isEmpty())
        return EEXIST;
    if (::renameat(m_folder.get(), m_hidden.constData(), m_folder.get(), m_name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(m_folder.get(), m_hidden.constData(), 0);
        m_hidden.clear();
        return error;
    }
    return 0;
}

int TemporaryFile::commitNamed(bool replace)
{
    if (replace) {
        if (::renameat(m_folder.get(), m_hidden.constData(), m_folder.get(), m_name.constData())
            != 0)
            return errno;
        return 0;
    }
    return renameNoReplaceAt(m_folder.get(), m_hidden, m_folder.get(), m_name);
}

int TemporaryFile::commit(bool replace)
{
    int error = m_unnamed ? commitUnnamed(replace) : commitNamed(replace);
    if (error == 0 && m_fd.isOpen()) {
        // Linked through the writing descriptor: its close may still report an error.
        error = m_fd.close();
        if (error != 0)
            ::unlinkat(m_folder.get(), m_name.constData(), 0);
    }
    if (error != 0)
        return error;
    m_committed = true;
    TemporaryNameCleanup::forget(m_cleanupSlot);
    m_cleanupSlot = -1;
    flushFolder(m_folder.get());
    return 0;
}

int TemporaryFile::commitReplacing(const FileIdentity &replaced)
{
    struct stat entry;
    if (::fstatat(m_folder.get(), m_name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? commit(false) : errno;
    if (FileIdentity(quint64(entry.st_dev), quint64(entry.st_ino)) != replaced)
        return kReplacedChanged;
    return commit(true);
}

int TemporaryFile::withdraw()
{
    if (::unlinkat(m_folder.get(), m_name.constData(), 0) != 0)
        return errno;
    flushFolder(m_folder.get());
    return 0;
}

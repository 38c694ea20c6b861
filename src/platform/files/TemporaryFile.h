// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/UniqueFd.h"

#include <QByteArray>

class FileIdentity;

/// A new file in the folder of the file it is to become, which has no name until it is
/// whole: copies and replacements are written here, flushed and only then given their
/// name, so that the final name is never seen half written and neither a failure nor the
/// program's end (even killed) leaves anything in the folder.
///
/// Where the file system has unnamed files (O_TMPFILE) the bytes live in one until
/// commit() links it in. Elsewhere it is a file under a short hidden name of its own
/// (".tunewren-" and six characters, whatever the length of the final name), removed
/// again unless it is committed, and also when SIGTERM, SIGINT or SIGHUP ends the program
/// (TemporaryNameCleanup). Every step goes through a descriptor held on the folder, so a
/// rename of the folder meanwhile neither strands the file nor misdirects its removal.
class TemporaryFile {
public:
    /// What commitReplacing() returns when another file has taken the replaced one's place.
    static constexpr int kReplacedChanged = -1;

    /// Creates the file in the folder of @p target (a path in the system's encoding) with
    /// the permissions the umask allows a new file; isOpen() is false, with errno set,
    /// when the folder refuses.
    explicit TemporaryFile(const QByteArray &target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return m_fd.isOpen(); }
    int fd() const { return m_fd.get(); }
    /// Whether the bytes are in an unnamed file, rather than under a hidden name.
    bool isUnnamed() const { return m_unnamed; }

    /// Flushes the bytes to the disk and closes the file for writing: 0 or the errno.
    int flushAndClose();
    /// Gives the file its target's name, replacing what is there when @p replace is true
    /// and refusing an existing name (EEXIST) otherwise: 0 or the errno. Once done, the
    /// file stays.
    int commit(bool replace);
    /// Gives the file its target's name in place of the entry @p replaced only: when
    /// another entry has that name now, nothing is replaced and ReplacedChanged returned;
    /// when none has, the file simply takes the name.
    int commitReplacing(const FileIdentity &replaced);
    /// Takes the committed name away again: 0 or the errno.
    int withdraw();

private:
    int linkAs(const QByteArray &name);
    int commitUnnamed(bool replace);
    int commitNamed(bool replace);

    UniqueFd m_folder;
    QByteArray m_name;
    QByteArray m_hidden; // the hidden name, when there is one
    int m_cleanupSlot = -1;
    UniqueFd m_fd;
    UniqueFd m_handle; // the unnamed file, kept after its writing descriptor is closed
    bool m_unnamed = false;
    bool m_committed = false;
};

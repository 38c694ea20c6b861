// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FileIdentity.h"
#include "platform/posix/RegularFile.h"
#include "platform/posix/UniqueFd.h"

#include <QByteArray>

#include <sys/stat.h>

class QString;

/// A name in an open folder, checked to still stand for the file the user confirmed.
/// The folder is opened once and every later step goes through its descriptor
/// (unlinkat(), renameat2(), openat()), so neither a rename of the folder nor a file
/// swapped in under the name between the check and the step can redirect the command.
class ConfirmedEntry {
public:
    /// What the check found.
    enum State {
        Same, ///< the name still stands for the confirmed file
        Changed, ///< another file, or nothing, now has that name
        Unreadable, ///< the folder could not be opened or read: error() says why
    };

    /// Opens the folder of @p path (a path in NativeName's encoding) and compares its
    /// entry with @p confirmed.
    ConfirmedEntry(const QString &path, const FileIdentity &confirmed);

    State state() const { return m_state; }
    /// The errno behind Unreadable.
    int error() const { return m_error; }
    /// The open folder, for the *at() calls; valid unless the state is Unreadable.
    int folder() const { return m_folder.get(); }
    /// The entry's name in that folder, in the system's encoding.
    const QByteArray &name() const { return m_name; }

    /// Checks again, just before a step that cannot be taken back.
    State recheck();

    /// Opens the entry read-only through the folder with RegularFile::openForReading(): 0,
    /// RegularFile::NotRegular, or the errno of the refused step.
    int openForReading(RegularFile::Links links, UniqueFd &fd, struct stat &status) const;

private:
    UniqueFd m_folder;
    QByteArray m_name;
    FileIdentity m_confirmed;
    State m_state = Unreadable;
    int m_error = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/TrashedFile.h"

class FileIdentity;
class QString;

/// Deleting the way the desktop does: the file goes to the Trash, where the user (or this
/// program, once) can take it back. Every step acts on the entry the user confirmed, through
/// its folder's descriptor, and only while it is still that file.
class Trash {
public:
    /// What became of the file.
    enum Outcome {
        Done, ///< in the Trash (or, for deleteForGood(), gone)
        Changed, ///< another file now has the name: nothing was touched
        Unavailable, ///< no Trash can take it on its volume: nothing was touched
    };
    /// What putBack() found.
    enum PutBack {
        PutBackDone, ///< the file is where it was, its record gone
        NameTaken, ///< a file of that name stands there now: the trashed one stays in the Trash
    };

    /// Moves the file @p confirmed, which @p path named when the user chose it, to the home
    /// Trash when both are on one file system, else to the Trash of its volume: Changed,
    /// with nothing touched, when another file (or nothing) has that name now. Its record
    /// is written first under a name of its own, so no two files share a record. Sets
    /// @p trashed when Done. Raises EInOutError when the system refuses to move the file,
    /// and "File not found" when the name has simply gone.
    static Outcome moveToTrash(
        const QString &path, const FileIdentity &confirmed, TrashedFile *trashed);
    /// Removes the entry at @p path for good, if it is still the file @p confirmed: Done or
    /// Changed. Raises EInOutError when the system refuses.
    static Outcome deleteForGood(const QString &path, const FileIdentity &confirmed);
    /// Puts @p trashed back where it was, never over another file, and removes its record.
    /// Raises EInOutError when the system refuses.
    static PutBack putBack(const TrashedFile &trashed);
    /// The name under which the @p attempt th try keeps a file named @p name in a Trash:
    /// "a.wav", then "a.2.wav", ...; shortened, keeping its extension, so that its record's
    /// name still fits the system's limit on a name.
    static QByteArray nameInTrash(const QByteArray &name, int attempt);
};

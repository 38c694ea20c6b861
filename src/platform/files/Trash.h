// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/TrashedFile.h"

class ConfirmedEntry;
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

    /// Moves the entry at @p path, confirmed by @p entry, to the home Trash when both are on
    /// one file system, else to the Trash of its volume. Its record is written first under
    /// a name of its own, so no two files share a record. Sets @p trashed when Done. Raises
    /// EInOutError when the system refuses to move the file.
    static Outcome moveToTrash(ConfirmedEntry &entry, const QString &path, TrashedFile *trashed);
    /// Removes the entry at @p path for good, if it is still the confirmed file: Done or
    /// Changed. Raises EInOutError when the system refuses.
    static Outcome deleteForGood(ConfirmedEntry &entry, const QString &path);
    /// Puts @p trashed back where it was, never over another file, and removes its record.
    /// Raises EInOutError when the system refuses.
    static PutBack putBack(const TrashedFile &trashed);
    /// The name under which the @p attempt th try keeps a file named @p name in a Trash:
    /// "a.wav", then "a.2.wav", ...; shortened, keeping its extension, so that its record's
    /// name still fits the system's limit on a name.
    static QByteArray nameInTrash(const QByteArray &name, int attempt);
};

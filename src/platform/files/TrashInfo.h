// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

class QDateTime;

/// The ".trashinfo" file beside each file in a Trash: where the file was and when it was
/// deleted, in the form every desktop's Trash reads.
class TrashInfo {
public:
    /// The file's whole text for a file that was at @p path (absolute for the home Trash,
    /// relative to the volume's top folder for a volume's own) and was deleted at @p when.
    static QByteArray contents(const QByteArray &path, const QDateTime &when);
    /// @p path as the "Path=" line holds it: every byte but letters, digits, "-._~" and "/"
    /// escaped as "%XX", so that a name of any bytes survives.
    static QByteArray escapedPath(const QByteArray &path);
};

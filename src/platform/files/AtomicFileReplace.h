// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// Replaces the contents of the file at @p path with @p bytes so that the file is always
/// either whole and old or whole and new: the bytes go to a TemporaryFile in the same
/// folder (an unnamed one where the file system allows), are flushed to the disk and the
/// file is then renamed over the old one.
/// The old file's permissions (and, where allowed, owner) carry over; a new file gets the
/// usual permissions the umask allows. A symbolic link is followed, so the link stays.
/// Returns false with errno set when any step fails; the old file is then untouched and
/// no temporary file is left behind.
bool replaceFileAtomically(const QString &path, const QByteArray &bytes);

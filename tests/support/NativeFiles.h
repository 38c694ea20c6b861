// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

/// Files made and removed by the bytes of their names, for names Qt's file classes do not
/// reach (bytes that are not UTF-8).
namespace NativeFiles {

/// Writes @p bytes to the file at @p path, made or emptied first; false when refused.
bool write(const QByteArray &path, const QByteArray &bytes);
/// The bytes of the file at @p path, or "<missing>" (which no test writes) when it cannot
/// be read, so that a missing file never equals an empty one.
QByteArray read(const QByteArray &path);
/// The names in @p folder, hidden ones too, sorted, as the system stores them (Qt's folder
/// listing is not byte-exact); none when it cannot be read.
QList<QByteArray> entries(const QByteArray &folder);
/// Whether anything (a link too, even one to nothing) stands at @p path.
bool exists(const QByteArray &path);
/// Removes everything inside @p folder, whatever its names, and leaves the folder itself.
void removeContents(const QByteArray &folder);

} // namespace NativeFiles

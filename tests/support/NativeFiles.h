// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

/// Files made and removed by the bytes of their names, for names Qt's file classes do not
/// reach (bytes that are not UTF-8).
namespace NativeFiles {

/// Writes @p bytes to the file at @p path, made or emptied first; false when refused.
bool write(const QByteArray &path, const QByteArray &bytes);
/// Removes everything inside @p folder, whatever its names, and leaves the folder itself.
void removeContents(const QByteArray &folder);

} // namespace NativeFiles

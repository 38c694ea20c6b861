// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Whether a folder can be shown: listed, and entered as the lists do when they make it the
/// current folder.
namespace FolderAccess {

/// 0 when @p folder can be listed and entered, else the errno of the refusal (ENOENT for an
/// empty path).
int refusalOf(const QString &folder);

} // namespace FolderAccess

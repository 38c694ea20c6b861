// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/PathParts.h"

PathParts PathParts::split(const QString &path)
{
    // "\" and ":" are ordinary characters of a name here.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return { path.left(slash + 1), path.mid(slash + 1) };
}

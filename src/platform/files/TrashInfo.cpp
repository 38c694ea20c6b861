// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TrashInfo.h"

#include <QDateTime>

QByteArray TrashInfo::contents(const QByteArray &path, const QDateTime &when)
{
    // Local time without a zone: that is how the Trash's readers take it.
    return "[Trash Info]\nPath=" + escapedPath(path) + "\nDeletionDate="
        + when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
}

QByteArray TrashInfo::escapedPath(const QByteArray &path)
{
    return path.toPercentEncoding("/");
}

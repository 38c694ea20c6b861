// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/OpenDescriptors.h"

#include <QDir>
#include <QFile>

#include <climits>

#include <unistd.h>

// Compares the target of each descriptor's link with the path, byte for byte. A file deleted while
// open does not match, since the kernel adds " (deleted)" to its target.
bool OpenDescriptors::holds(const QString &path)
{
    const QByteArray wanted = QFile::encodeName(path);
    const QString folder = QStringLiteral("/proc/self/fd");
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::System);
    for (const QString &entry : entries) {
        char target[PATH_MAX];
        const QByteArray link = QFile::encodeName(folder + u'/' + entry);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        // readlink() writes no terminating zero, so the length must go along.
        if (length > 0 && QByteArray(target, length) == wanted)
            return true;
    }
    return false;
}

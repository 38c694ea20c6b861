// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

/// A path in the system's bytes split at its last "/", into what the *at() calls take: the
/// folder to open ("." for a bare name, "/" for an entry of the root) and the name in it.
struct NativePathParts {
    QByteArray folder;
    QByteArray name;

    static NativePathParts split(const QByteArray &path)
    {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash < 0)
            return { QByteArrayLiteral("."), path };
        return { slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1) };
    }
};

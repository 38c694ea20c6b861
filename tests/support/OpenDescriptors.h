// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// What this process holds open, read from /proc/self/fd.
class OpenDescriptors {
public:
    /// Whether any descriptor of this process refers to the file at @p path (as the
    /// system names it: no link in the path).
    static bool holds(const QString &path);
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// A full path split at its last "/": the folder part keeps that "/", so a name can be
/// appended to it directly; the name part is everything after it.
struct PathParts {
    QString folder;
    QString name;

    /// Splits @p path; a path without "/" is all name.
    static PathParts split(const QString &path);
};

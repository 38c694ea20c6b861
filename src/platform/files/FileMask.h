// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// A file-name pattern such as "*.wav", or several separated by ";", matched without regard
/// to letter case. "*.*" stands for every name, as users of such lists expect.
class FileMask {
public:
    explicit FileMask(const QString &mask);

    /// Whether the file name @p name (as the system stores it, no folder) matches.
    bool matches(const char *name, size_t length) const;

private:
    struct Pattern {
        QByteArray text;
        /// For "*" followed by plain ASCII, the part after the star: matched by a quick
        /// comparison of the name's end instead of the general matcher.
        bool suffixOnly = false;
    };

    QList<Pattern> m_patterns;
};

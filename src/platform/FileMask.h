#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// A file-name pattern such as "*.wav", or several separated by ";", matched without regard
/// to letter case. "*.*" stands for every name, as users of such lists expect.
class FileMask
{
public:
    explicit FileMask(const QString &mask);

    /// Whether the file name @p name (as the system stores it, no folder) matches.
    bool matches(const char *name) const;

private:
    QList<QByteArray> m_patterns;
};

/*
 * Splits a mask once into patterns encoded as file names are, so that matching a name needs no
 * conversion. A mask without patterns matches nothing.
 */
#include "platform/FileMask.h"

#include <QFile>

#include <fnmatch.h>

FileMask::FileMask(const QString &mask)
{
    const QStringList parts = mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString pattern = part.trimmed();
        // fnmatch would insist on a dot here and miss a name such as "README".
        if (pattern == QLatin1String("*.*"))
            m_patterns.append(QByteArrayLiteral("*"));
        else if (!pattern.isEmpty())
            m_patterns.append(QFile::encodeName(pattern));
    }
}

bool FileMask::matches(const char *name) const
{
    for (const QByteArray &pattern : m_patterns) {
        if (::fnmatch(pattern.constData(), name, FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

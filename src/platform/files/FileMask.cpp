// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FileMask.h"

#include "platform/names/NativeName.h"

#include <fnmatch.h>
#include <strings.h>

namespace {

// Tells whether a plain comparison can stand in for fnmatch: special characters and bytes from
// 0x80 up cannot. Empty text passes, so "*" alone becomes an empty suffix.
bool isPlainAscii(const QByteArray &text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '*' || c == '?' || c == '[' || c == '\\')
            return false;
    }
    return true;
}

} // namespace

FileMask::FileMask(const QString &mask)
{
    const QStringList parts = mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString pattern = part.trimmed();
        // To fnmatch "*.*" demands a dot, which would leave out a name such as "README".
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        // A blank part, as in "*.wav; ;*.mp3", adds no pattern; a mask left with none matches
        // nothing.
        if (pattern.isEmpty())
            continue;
        const QByteArray text = NativeName::toNative(pattern);
        // "*.wav" is kept as the suffix ".wav", while "a*.wav" goes to fnmatch whole.
        if (text.startsWith('*') && isPlainAscii(text.mid(1)))
            m_patterns.append(Pattern { text.mid(1), true });
        else
            m_patterns.append(Pattern { text, false });
    }
}

bool FileMask::matches(const char *name, size_t length) const
{
    for (const Pattern &pattern : m_patterns) {
        if (pattern.suffixOnly) {
            // A multi-byte character never holds ASCII bytes, so comparing bytes is safe.
            const size_t tail = size_t(pattern.text.size());
            // The length check comes first, since for the name "a" and the suffix ".wav" the
            // pointer would start three bytes before the name.
            if (length >= tail
                && ::strncasecmp(name + length - tail, pattern.text.constData(), tail) == 0)
                return true;
        } else if (::fnmatch(pattern.text.constData(), name, FNM_CASEFOLD) == 0) {
            return true;
        }
    }
    return false;
}

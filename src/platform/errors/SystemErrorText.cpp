// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors/SystemErrorText.h"

#include <QString>

#include <cstring>

QString withoutFullStop(const QString &message)
{
    QString text = message.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString systemErrorText(int err)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in buffer.
    const char *text = strerror_r(err, buffer, sizeof buffer);
    return withoutFullStop(QString::fromLocal8Bit(text));
}

QString systemReason(int err)
{
    QString text = systemErrorText(err);
    // Only a capital that starts an ordinary word is lowered; "I/O error" keeps its "I".
    if (text.size() > 1 && text.at(0).isUpper() && text.at(1).isLower())
        text[0] = text.at(0).toLower();
    return text;
}

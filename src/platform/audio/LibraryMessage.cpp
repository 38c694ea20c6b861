#include "platform/audio/LibraryMessage.h"

#include <QString>

#include <SDL_error.h>

#include <cstring>

QString withoutFullStop(const QString &message)
{
    QString text = message.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString sdlErrorText()
{
    return withoutFullStop(QString::fromUtf8(SDL_GetError()));
}

QString systemErrorText(int err)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in buffer.
    const char *text = strerror_r(err, buffer, sizeof buffer);
    return withoutFullStop(QString::fromLocal8Bit(text));
}

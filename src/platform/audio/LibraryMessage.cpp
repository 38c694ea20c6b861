#include "platform/audio/LibraryMessage.h"

#include <QString>

#include <SDL_error.h>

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

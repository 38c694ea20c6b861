// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/LibraryMessage.h"

#include "platform/errors/SystemErrorText.h"

#include <QString>

#include <SDL_error.h>

// Takes SDL's error text, kept per thread: call it on the thread that failed.
QString sdlErrorText()
{
    return withoutFullStop(QString::fromUtf8(SDL_GetError()));
}

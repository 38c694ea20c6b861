// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/libraries/LibraryMessage.h"

#include "platform/audio/libraries/SdlLibrary.h"
#include "platform/errors/SystemErrorText.h"

#include <QString>

// Goes through SdlLibrary::get(), so it may load SDL first, and throws EMCIDeviceError if that
// fails.
QString sdlErrorText()
{
    return withoutFullStop(QString::fromUtf8(SdlLibrary::get().SDL_GetError()));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/libraries/SdlLibrary.h"

#include "platform/audio/libraries/LibraryOnce.h"
#include "platform/audio/libraries/SharedLibrary.h"
#include "platform/errors/Exception.h"

#include <QString>

namespace {

LibraryOnce<SdlLibrary> &loadedOnce()
{
    static LibraryOnce<SdlLibrary> once; // made on first use, whatever calls first
    return once;
}

QString whatFails()
{
    return QStringLiteral("No sound device");
}

} // namespace

SdlLibrary SdlLibrary::load(const char *soname)
{
    void *library = openSharedLibrary(soname, whatFails());
    SdlLibrary functions;
#define TUNEWREN_SDL_LOOKUP(name)                                                                  \
    functions.name = reinterpret_cast<decltype(&::name)>(                                          \
        sharedLibrarySymbol(library, soname, #name, whatFails()));
    TUNEWREN_SDL_FUNCTIONS(TUNEWREN_SDL_LOOKUP)
#undef TUNEWREN_SDL_LOOKUP
    // The library stays loaded to the end: its threads and handles may outlive any owner.
    return functions;
}

const SdlLibrary &SdlLibrary::get()
{
    return loadedOnce().get();
}

const SdlLibrary *SdlLibrary::ifLoaded()
{
    return loadedOnce().ifLoaded();
}

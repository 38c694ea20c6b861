// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/libraries/SndfileLibrary.h"

#include "platform/audio/libraries/LibraryOnce.h"
#include "platform/audio/libraries/SharedLibrary.h"
#include "platform/errors/Exception.h"

#include <QString>

namespace {

LibraryOnce<SndfileLibrary> &loadedOnce()
{
    static LibraryOnce<SndfileLibrary> once; // made on first use, whatever calls first
    return once;
}

QString whatFails()
{
    return QStringLiteral("Cannot play sound files");
}

} // namespace

SndfileLibrary SndfileLibrary::load(const char *soname)
{
    void *library = openSharedLibrary(soname, whatFails());
    SndfileLibrary functions;
#define TUNEWREN_SNDFILE_LOOKUP(name)                                                              \
    functions.name = reinterpret_cast<decltype(&::name)>(                                          \
        sharedLibrarySymbol(library, soname, #name, whatFails()));
    TUNEWREN_SNDFILE_FUNCTIONS(TUNEWREN_SNDFILE_LOOKUP)
#undef TUNEWREN_SNDFILE_LOOKUP
    // The library stays loaded to the end: its threads and handles may outlive any owner.
    return functions;
}

const SndfileLibrary &SndfileLibrary::get()
{
    return loadedOnce().get();
}

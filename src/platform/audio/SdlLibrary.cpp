// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SdlLibrary.h"

#include "platform/audio/SharedLibrary.h"
#include "platform/errors/Exception.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace {

// Loads SDL at run time and keeps one table of its functions for the whole process. The first
// get() fills it through load(), and that outcome stands: later calls return the table or throw
// the kept failure again. ifLoaded() only looks, and never starts a load.
std::once_flag loadOnce;
SdlLibrary loadedFunctions;
QString loadFailure;
std::atomic<bool> loaded { false };

QString whatFails()
{
    return QStringLiteral("No sound device");
}

} // namespace

SdlLibrary SdlLibrary::load(const char *soname)
{
    void *library = openSharedLibrary(soname, whatFails());
    SdlLibrary functions;
// The pointer type comes from SDL's own declaration, the symbol from the same name as text.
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
    std::call_once(loadOnce, [] {
        try {
            loadedFunctions = load(kSoname);
            // Set last: whoever reads true in ifLoaded() also sees the filled table.
            loaded.store(true, std::memory_order_release);
        } catch (const EMCIDeviceError &error) {
            // An exception leaving call_once would keep the flag unset, and the next get() would
            // load again.
            loadFailure = error.message();
        }
    });
    if (!loadFailure.isEmpty())
        throw EMCIDeviceError(loadFailure);
    return loadedFunctions;
}

const SdlLibrary *SdlLibrary::ifLoaded()
{
    return loaded.load(std::memory_order_acquire) ? &loadedFunctions : nullptr;
}

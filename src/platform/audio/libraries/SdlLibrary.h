// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SDL.h>

// Every SDL function the program calls, looked up by these names.
#define TUNEWREN_SDL_FUNCTIONS(F)                                                                  \
    F(SDL_SetHint)                                                                                 \
    F(SDL_GetError)                                                                                \
    F(SDL_InitSubSystem)                                                                           \
    F(SDL_QuitSubSystem)                                                                           \
    F(SDL_OpenAudioDevice)                                                                         \
    F(SDL_CloseAudioDevice)                                                                        \
    F(SDL_PauseAudioDevice)                                                                        \
    F(SDL_LockAudioDevice)                                                                         \
    F(SDL_UnlockAudioDevice)                                                                       \
    F(SDL_GetAudioDeviceStatus)                                                                    \
    F(SDL_NewAudioStream)                                                                          \
    F(SDL_FreeAudioStream)                                                                         \
    F(SDL_AudioStreamPut)                                                                          \
    F(SDL_AudioStreamGet)                                                                          \
    F(SDL_AudioStreamFlush)                                                                        \
    F(SDL_AudioStreamClear)                                                                        \
    F(SDL_AudioStreamAvailable)                                                                    \
    F(SDL_CreateSemaphore)                                                                         \
    F(SDL_DestroySemaphore)                                                                        \
    F(SDL_SemPost)                                                                                 \
    F(SDL_SemWait)                                                                                 \
    F(SDL_TLSCleanup)

/// SDL2, loaded when sound is first needed rather than by the loader before main(): its
/// fifty dependent libraries would otherwise delay the window's first frame.
class SdlLibrary {
public:
    /// The name the library is loaded by.
    static constexpr const char *kSoname = "libSDL2-2.0.so.0";

    /// The functions, the library loaded on the first call (from any thread); throws
    /// EMCIDeviceError "No sound device: …" on every call when it cannot be loaded.
    static const SdlLibrary &get();
    /// The functions if an earlier get() has loaded the library, else null (nothing is loaded).
    static const SdlLibrary *ifLoaded();
    /// Loads @p soname and looks up every function in it; throws EMCIDeviceError naming
    /// the library, and the function missing, when it cannot.
    static SdlLibrary load(const char *soname);

#define TUNEWREN_SDL_POINTER(name) decltype(&::name) name = nullptr;
    TUNEWREN_SDL_FUNCTIONS(TUNEWREN_SDL_POINTER)
#undef TUNEWREN_SDL_POINTER
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sndfile.h>

// Every libsndfile function the program calls, looked up by these names.
#define TUNEWREN_SNDFILE_FUNCTIONS(F)                                                              \
    F(sf_open_fd)                                                                                  \
    F(sf_close)                                                                                    \
    F(sf_error)                                                                                    \
    F(sf_strerror)                                                                                 \
    F(sf_command)                                                                                  \
    F(sf_readf_float)                                                                              \
    F(sf_seek)

/// libsndfile, loaded when a file is first opened rather than by the loader before
/// main(), so that it and its codecs do not delay the window's first frame.
class SndfileLibrary {
public:
    /// The name the library is loaded by.
    static constexpr const char *kSoname = "libsndfile.so.1";

    /// The functions, the library loaded on the first call (from any thread); throws
    /// EMCIDeviceError "Cannot play sound files: …" on every call when it cannot be loaded.
    static const SndfileLibrary &get();
    /// Loads @p soname and looks up every function in it; throws EMCIDeviceError naming
    /// the library, and the function missing, when it cannot.
    static SndfileLibrary load(const char *soname);

#define TUNEWREN_SNDFILE_POINTER(name) decltype(&::name) name = nullptr;
    TUNEWREN_SNDFILE_FUNCTIONS(TUNEWREN_SNDFILE_POINTER)
#undef TUNEWREN_SNDFILE_POINTER
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

/// Opens the library @p soname for good (RTLD_NOW | RTLD_LOCAL); throws EMCIDeviceError,
/// "<whatFails>: the sound library "<soname>" cannot be loaded (<reason>)", when it cannot.
void *openSharedLibrary(const char *soname, const QString &whatFails);

/// The address of @p name in @p library opened by openSharedLibrary(); throws
/// EMCIDeviceError naming the library and the function when it has none.
void *sharedLibrarySymbol(
    void *library, const char *soname, const char *name, const QString &whatFails);

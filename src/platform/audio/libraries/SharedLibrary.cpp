// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/libraries/SharedLibrary.h"

#include "platform/errors/Exception.h"
#include "platform/errors/SystemErrorText.h"

#include <QString>

#include <dlfcn.h>

namespace {

// Call once per failure, right after it: dlerror() clears the error it returns, so a second call
// would give only the fallback text.
QString loaderReason()
{
    const char *reason = ::dlerror();
    return reason ? withoutFullStop(QString::fromUtf8(reason))
                  : QStringLiteral("the loader gives no reason");
}

} // namespace

void *openSharedLibrary(const char *soname, const QString &whatFails)
{
    // RTLD_NOW binds undefined symbols here, so an unresolved one fails this call and not a later
    // one during playback.
    void *library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw EMCIDeviceError(QStringLiteral("%1: the sound library \"%2\" cannot be loaded (%3)")
                                  .arg(whatFails, QString::fromUtf8(soname), loaderReason()));
    return library;
}

void *sharedLibrarySymbol(
    void *library, const char *soname, const char *name, const QString &whatFails)
{
    ::dlerror(); // a symbol may rightly be null; only a fresh error tells it is missing
    void *address = ::dlsym(library, name);
    // Any null address is refused, so a function table filled from here holds no null pointers;
    // without a loader error, the message carries loaderReason()'s fallback.
    if (!address)
        throw EMCIDeviceError(QStringLiteral("%1: the sound library \"%2\" has no %3 (%4)")
                                  .arg(whatFails, QString::fromUtf8(soname),
                                      QString::fromUtf8(name), loaderReason()));
    return address;
}

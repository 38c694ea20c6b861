// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PrivateMountNamespace.h"

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>

// The static is set on the first call only; later calls return that same result, even a failure,
// without trying again.
int enterPrivateMountNamespace()
{
    static const int error = [] {
        if (::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return errno;
        return 0;
    }();
    return error;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DroppedFileRights.h"

#include <sys/fsuid.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

} // namespace

// The file-system ids, unlike setuid(), change this thread alone and can be given back;
// leaving root's file-system id also drops the capabilities that override permissions.
DroppedFileRights::DroppedFileRights()
{
    if (::geteuid() != 0)
        return;
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
    m_dropped = true;
}

DroppedFileRights::~DroppedFileRights()
{
    if (!m_dropped)
        return;
    ::setfsuid(0);
    ::setfsgid(0);
}

unsigned int DroppedFileRights::checkedUser()
{
    // Asking with an invalid id changes nothing and returns the current one.
    return unsigned(::setfsuid(uid_t(-1)));
}

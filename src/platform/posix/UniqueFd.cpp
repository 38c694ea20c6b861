// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

UniqueFd::~UniqueFd()
{
    const int saved = errno;
    close();
    errno = saved;
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

int UniqueFd::release() noexcept
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int UniqueFd::close() noexcept
{
    if (m_fd < 0)
        return 0;
    // The descriptor is gone after close() even when it fails; never retry it.
    const int result = ::close(release());
    return result == 0 || errno == EINTR ? 0 : errno;
}

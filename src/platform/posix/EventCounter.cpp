// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/EventCounter.h"

#include <sys/eventfd.h>
#include <unistd.h>

// Wraps a non-blocking eventfd that sums what is posted: three post() calls before one take() give
// 3, and that read sets it back to 0.
bool EventCounter::open() noexcept
{
    if (!m_fd.isOpen())
        m_fd = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    return m_fd.isOpen();
}

void EventCounter::post() const noexcept
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t sent = ::write(m_fd.get(), &one, sizeof one);
}

std::uint64_t EventCounter::take() const noexcept
{
    std::uint64_t count = 0;
    // An empty counter fails with EAGAIN, giving 0.
    return ::read(m_fd.get(), &count, sizeof count) == sizeof count ? count : 0;
}

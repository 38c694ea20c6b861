#pragma once

#include <cerrno>
#include <unistd.h>

/// Owns one open file descriptor and closes it when it goes out of scope, so that every
/// error path of a file operation lets go of its files.
class ScopedFd
{
public:
    explicit ScopedFd(int fd = -1) noexcept : m_fd(fd) {}
    ~ScopedFd() { close(); }
    ScopedFd(const ScopedFd &) = delete;
    ScopedFd &operator=(const ScopedFd &) = delete;

    int get() const noexcept { return m_fd; }
    bool isOpen() const noexcept { return m_fd >= 0; }

    /// Closes the descriptor now: 0, or the errno of a close the system refused (a late
    /// write error of some file systems). Closing twice does nothing the second time.
    int close() noexcept
    {
        if (m_fd < 0)
            return 0;
        // The descriptor is gone after close() even when it fails; never retry it.
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_fd;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Owns one open file descriptor and closes it when it goes out of scope, so that every
/// error path lets go of its files. The closing in the destructor keeps errno as it was,
/// so a caller can still report the error that made it give up.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) noexcept
        : m_fd(fd)
    {
    }
    ~UniqueFd();
    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(other.release())
    {
    }
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const noexcept { return m_fd; }
    bool isOpen() const noexcept { return m_fd >= 0; }
    /// Gives up ownership without closing; the caller closes what it gets.
    int release() noexcept;

    /// Closes the descriptor now: 0, or the errno of a close the system refused (a late
    /// write error of some file systems). Closing twice does nothing the second time.
    int close() noexcept;

private:
    int m_fd;
};

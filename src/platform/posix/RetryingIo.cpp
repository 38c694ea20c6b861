// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/RetryingIo.h"

#include <cerrno>
#include <unistd.h>

// Wraps read, pread and write so that an interrupting signal does not reach the caller as a
// failure. readRetrying() and writeOnce() return after one completed call, even a short one;
// preadUpTo() and writeAll() loop until the size is met, the latter through writeOnce().
ssize_t readRetrying(int fd, void *buffer, size_t size)
{
    ssize_t got;
    do
        got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

size_t preadUpTo(int fd, void *buffer, size_t size, off_t offset)
{
    char *data = static_cast<char *>(buffer);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, offset + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        // An error ends the loop as the end of the file does, so a failing first read returns 0.
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

ssize_t writeOnce(int fd, const void *buffer, size_t size)
{
    ssize_t written;
    do
        written = ::write(fd, buffer, size);
    while (written < 0 && errno == EINTR);
    return written;
}

bool writeAll(int fd, const void *buffer, size_t size)
{
    const char *data = static_cast<const char *>(buffer);
    while (size > 0) {
        const ssize_t written = writeOnce(fd, data, size);
        if (written < 0)
            return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>

/// While it lives, a cap on the size of the files this process writes, as a full disk
/// sets one: a write that crosses it is cut short, one past it refused. The signal the
/// cap raises is ignored, so that the refusal arrives as an error. Both come back after.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

private:
    struct rlimit m_old { };
    void (*m_oldHandler)(int) = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/errors/ErrorCodes.h"
#include "platform/errors/Exception.h"

/// A program could not be started. The code picks the message from the launcher's table;
/// a system error without a row there (LaunchErrorCode::UnlistedBase + errno) gives the
/// system's own words, any other code without a row an empty message.
class ELaunchError : public Exception {
public:
    explicit ELaunchError(int code);

    /// Maps a failed start's errno onto the table (LaunchErrorCode): a missing program is
    /// FileNotFound, a missing or non-folder step on the way PathNotFound, a refused access
    /// SharingViolation (the table's access row), no memory InsufficientMemory, a file the
    /// system cannot run NotAnApplication; anything else is LaunchErrorCode::UnlistedBase +
    /// errno, whose message is the system's text.
    static ELaunchError fromErrno(int err);

    /// The table's text for @p code; the system's text for an unlisted system error; empty
    /// for any other code without a row.
    static QString messageForCode(int code);

    int ErrorCode() const noexcept { return m_code; }

private:
    int m_code;
};

#pragma once

#include "platform/errors/ErrorCodes.h"
#include "platform/errors/Exception.h"

/// A program could not be started. The code picks the message from the launcher's table;
/// a code without a row there gives an empty message.
class ELaunchError : public Exception {
public:
    explicit ELaunchError(int code);

    /// Maps a failed start's errno onto the table (LaunchErrorCode): a missing program is
    /// FileNotFound, a missing or non-folder step on the way PathNotFound, no memory
    /// InsufficientMemory, a file the system cannot run NotAnApplication; anything else is
    /// LaunchErrorCode::UnlistedBase + errno.
    static ELaunchError fromErrno(int err);

    /// The table's text for @p code; empty when the table has no row for it.
    static QString messageForCode(int code);

    int ErrorCode() const noexcept { return m_code; }

private:
    int m_code;
};

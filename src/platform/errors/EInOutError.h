#pragma once

#include "platform/errors/Exception.h"

/// A file operation the system refused. The code picks the message; see fromErrno().
class EInOutError : public Exception {
public:
    /// An error with one of the file routines' own codes (2 to 5, 100, 101, 106) or,
    /// for any other number, "I/O error N".
    explicit EInOutError(int code);

    /// Maps a system errno onto the table: a missing file is 2, a missing folder on the way
    /// 3, too many open files 4, a refused permission 5; anything else is "I/O error errno",
    /// whatever its number. @p path lets a missing file be told apart from a missing folder.
    static EInOutError fromErrno(int err, const QString &path = QString());

    int ErrorCode() const noexcept { return m_code; }

private:
    EInOutError(int code, QString message);
    static QString messageForCode(int code);

    int m_code;
};

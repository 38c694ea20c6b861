// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/errors/Exception.h"

/// A file operation the system refused. The code picks the message; see fromErrno().
class EInOutError : public Exception {
public:
    /// An error with one of the file routines' own codes (IoErrorCode) or, for any other
    /// number, "I/O error N".
    explicit EInOutError(int code);

    /// Maps a system errno onto the table: a missing file is FileNotFound, a missing folder
    /// on the way PathNotFound, too many open files TooManyOpenFiles, a refused permission
    /// AccessDenied; anything else is "I/O error errno", whatever its number. @p path lets a
    /// missing file be told apart from a missing folder.
    static EInOutError fromErrno(int err, const QString &path = QString());
    /// NotRegularFile, naming @p path: "<path> is not a regular file".
    static EInOutError notRegularFile(const QString &path);

    int ErrorCode() const noexcept { return m_code; }

private:
    EInOutError(int code, QString message);
    static QString messageForCode(int code);

    int m_code;
};

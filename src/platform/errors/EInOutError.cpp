// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors/EInOutError.h"

#include "platform/errors/ErrorCodes.h"
// A leaf of its own (Qt Core only), so the layer below files may use it.
#include "platform/names/NativeName.h"

#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Turns failed file operations into exceptions that carry a code and a text. The public
// constructor looks the text up by code, while the two factory functions can supply their own
// through the private constructor. fromErrno() translates system numbers first, because they
// overlap with the table's codes without meaning the same.
QString otherError(int code)
{
    return QStringLiteral("I/O error %1").arg(code);
}

bool parentFolderExists(const QString &path)
{
    // Without a path there is nothing to probe, so ENOENT is reported as FileNotFound.
    if (path.isEmpty())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    struct stat st;
    // stat() follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(NativeName::toNative(parent).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

EInOutError::EInOutError(int code)
    : EInOutError(code, messageForCode(code))
{
}

// Pairs a code with a text the table would not give: EIO keeps its code 5 but reads "I/O error 5",
// not the text of AccessDenied.
EInOutError::EInOutError(int code, QString message)
    : Exception(std::move(message))
    , m_code(code)
{
}

QString EInOutError::messageForCode(int code)
{
    switch (code) {
    case IoErrorCode::FileNotFound:
        return QStringLiteral("File not found");
    case IoErrorCode::PathNotFound:
        return QStringLiteral("Invalid filename");
    case IoErrorCode::TooManyOpenFiles:
        return QStringLiteral("Too many open files");
    case IoErrorCode::AccessDenied:
        return QStringLiteral("File access denied");
    case IoErrorCode::ReadBeyondEndOfFile:
        return QStringLiteral("Read beyond end of file");
    case IoErrorCode::DiskFull:
        return QStringLiteral("Disk full");
    case IoErrorCode::InvalidNumericInput:
        return QStringLiteral("Invalid numeric input");
    default:
        return otherError(code);
    }
}

EInOutError EInOutError::notRegularFile(const QString &path)
{
    // The table has no row for this code, so the one-argument constructor would say only "I/O
    // error 1000".
    return EInOutError(
        IoErrorCode::NotRegularFile, QStringLiteral("%1 is not a regular file").arg(path));
}

EInOutError EInOutError::fromErrno(int err, const QString &path)
{
    switch (err) {
    case ENOENT:
        // ENOENT does not say which part is missing, so the parent is probed. For "/a/b/c.txt"
        // with no "/a/b" the result is PathNotFound; with the folder there, FileNotFound. The
        // probe may overwrite errno, but err is already a copy.
        return parentFolderExists(path) ? EInOutError(IoErrorCode::FileNotFound)
                                        : EInOutError(IoErrorCode::PathNotFound);
    case ENOTDIR:
        return EInOutError(IoErrorCode::PathNotFound);
    case EMFILE:
    case ENFILE:
        return EInOutError(IoErrorCode::TooManyOpenFiles);
    case EACCES:
    case EPERM:
        return EInOutError(IoErrorCode::AccessDenied);
    default:
        // EIO is 5 and ENETDOWN 100 on Linux: the number alone must not pick a named row.
        return EInOutError(err, otherError(err));
    }
}

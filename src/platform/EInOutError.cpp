/*
 * Turns errno values into exceptions that carry a code and a text. fromErrno gives the values it
 * knows a code from the table in messageForCode; any other keeps its errno as the code, with a
 * numbered text.
 */
#include "platform/EInOutError.h"

#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

QString otherError(int code)
{
    return QStringLiteral("I/O error %1").arg(code);
}

// Tells a missing file from a missing folder, since ENOENT covers both. If "/a/b/c.wav" cannot be
// found, an existing "/a/b" leads to code 2, a missing one to code 3. An empty path counts as
// having a parent, so it gives 2.
bool parentFolderExists(const QString &path)
{
    if (path.isEmpty())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    struct stat st;
    return ::stat(QFile::encodeName(parent).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

EInOutError::EInOutError(int code)
    : EInOutError(code, messageForCode(code))
{
}

// Takes the text as given, without a table lookup; fromErrno needs this for values that coincide
// with a table code.
EInOutError::EInOutError(int code, QString message)
    : Exception(std::move(message))
    , m_code(code)
{
}

QString EInOutError::messageForCode(int code)
{
    switch (code) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Invalid filename");
    case 4: return QStringLiteral("Too many open files");
    case 5: return QStringLiteral("File access denied");
    case 100: return QStringLiteral("Read beyond end of file");
    case 101: return QStringLiteral("Disk full");
    case 106: return QStringLiteral("Invalid numeric input");
    default: return otherError(code);
    }
}

EInOutError EInOutError::fromErrno(int err, const QString &path)
{
    switch (err) {
    case ENOENT:
        return parentFolderExists(path) ? EInOutError(2) : EInOutError(3);
    case ENOTDIR:
        return EInOutError(3);
    case EMFILE:
    case ENFILE:
        return EInOutError(4);
    case EACCES:
    case EPERM:
        return EInOutError(5);
    default:
        // EIO is 5 and ENETDOWN 100 on Linux: the number alone must not pick a named row.
        return EInOutError(err, otherError(err));
    }
}

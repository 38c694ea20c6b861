/*
 * Turns the errno of a failed program start into an exception with a code and a fixed text.
 * fromErrno chooses the code, and the constructor looks up the text for it and stores both.
 */
#include "platform/LaunchError.h"

#include <cerrno>

ELaunchError::ELaunchError(int code)
    : Exception(messageForCode(code))
    , m_code(code)
{
}

ELaunchError ELaunchError::fromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return ELaunchError(2);
    case ENOTDIR:
        return ELaunchError(3);
    case ENOMEM:
        return ELaunchError(8);
    case ENOEXEC:
        return ELaunchError(11);
    default:
        // The base keeps an errno from being taken for a table code with the same number: EACCES
        // is 13 on Linux, and passed bare it would select the MS-DOS text.
        return ELaunchError(UnlistedBase + err);
    }
}

// fromErrno names only codes 2, 3, 8 and 11 itself; the other rows serve codes given directly to
// the constructor or to this function.
QString ELaunchError::messageForCode(int code)
{
    // The texts are shown as they have always read, spelling included.
    switch (code) {
    case 0:
        return QStringLiteral("Out of memory or executable file is corrupt");
    case 2:
        return QStringLiteral("File was not found");
    case 3:
        return QStringLiteral("Path was not found");
    case 5:
        return QStringLiteral("Sharing violation or netword error");
    case 6:
        return QStringLiteral("A library required separate data segments for each task");
    case 8:
        return QStringLiteral("Insufficient memory to start application");
    case 10:
        return QStringLiteral("Incorrect version of Windows");
    case 11:
        return QStringLiteral(
            "File is not a Windows application or there was an error in the .EXE image");
    case 12:
        return QStringLiteral("Application was designed for a different operating system");
    case 13:
        return QStringLiteral("Application was designed for MS-DOS 4.0");
    case 14:
        return QStringLiteral("Unknown executable file type");
    case 15:
        return QStringLiteral("Cannot load a real-mode application");
    case 16:
        return QStringLiteral("Cannot load a second instance of an executable file containing "
                              "multiple, non-read-only data segments");
    case 19:
        return QStringLiteral("Cannot load a compressed executable file");
    case 20:
        return QStringLiteral("A dynamic-link library (DLL) file is invalid");
    case 21:
        return QStringLiteral("Application requires Windows 32-bit extensions");
    case 31:
        return QStringLiteral("No association for specified file type");
    // Codes without a row, among them gaps such as 1, 4 and 7, give an empty text, so the code is
    // then what identifies the error.
    default:
        return QString();
    }
}

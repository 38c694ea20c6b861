// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors/LaunchError.h"

#include "platform/errors/ErrorCodes.h"
#include "platform/errors/SystemErrorText.h"

#include <cerrno>

// Turns a failed program start into an exception whose text is fixed at construction. fromErrno()
// reduces a system error to a launch code, and the constructor passes that code to
// messageForCode() for the base class. Errors without a row travel as an offset number, which
// messageForCode() undoes to ask the system for its text. The two functions must therefore agree
// on UnlistedBase.
ELaunchError::ELaunchError(int code)
    : Exception(messageForCode(code))
    , m_code(code)
{
}

ELaunchError ELaunchError::fromErrno(int err)
{
    switch (err) {
    // No path is passed in to probe, so ENOENT gives FileNotFound whichever part of the path is
    // missing; PathNotFound comes from ENOTDIR alone.
    case ENOENT:
        return ELaunchError(LaunchErrorCode::FileNotFound);
    case ENOTDIR:
        return ELaunchError(LaunchErrorCode::PathNotFound);
    case ENOMEM:
        return ELaunchError(LaunchErrorCode::InsufficientMemory);
    case ENOEXEC:
        return ELaunchError(LaunchErrorCode::NotAnApplication);
    case EACCES:
        // The commonest refusal here: a program on a noexec mount, or one the user may not
        // run. The table's access row is the nearest it has.
        return ELaunchError(LaunchErrorCode::SharingViolation);
    default:
        // The offset keeps system numbers clear of the table. EIO is 5 on Linux and would
        // otherwise read as SharingViolation; here it becomes 1005, and messageForCode() subtracts
        // 1000 to look up error 5.
        return ELaunchError(LaunchErrorCode::UnlistedBase + err);
    }
}

// Static because it runs while the base class is being built, before m_code is set; it may depend
// only on its argument. fromErrno() reaches just five of these rows, and the others need a code
// given to the constructor directly.
QString ELaunchError::messageForCode(int code)
{
    // The texts are shown as they have always read, spelling included.
    switch (code) {
    case LaunchErrorCode::OutOfMemoryOrCorrupt:
        return QStringLiteral("Out of memory or executable file is corrupt");
    case LaunchErrorCode::FileNotFound:
        return QStringLiteral("File was not found");
    case LaunchErrorCode::PathNotFound:
        return QStringLiteral("Path was not found");
    case LaunchErrorCode::SharingViolation:
        return QStringLiteral("Sharing violation or netword error");
    case LaunchErrorCode::SeparateDataSegments:
        return QStringLiteral("A library required separate data segments for each task");
    case LaunchErrorCode::InsufficientMemory:
        return QStringLiteral("Insufficient memory to start application");
    case LaunchErrorCode::WrongWindowsVersion:
        return QStringLiteral("Incorrect version of Windows");
    case LaunchErrorCode::NotAnApplication:
        return QStringLiteral(
            "File is not a Windows application or there was an error in the .EXE image");
    case LaunchErrorCode::OtherOperatingSystem:
        return QStringLiteral("Application was designed for a different operating system");
    case LaunchErrorCode::DesignedForMsDos4:
        return QStringLiteral("Application was designed for MS-DOS 4.0");
    case LaunchErrorCode::UnknownExecutableType:
        return QStringLiteral("Unknown executable file type");
    case LaunchErrorCode::RealModeApplication:
        return QStringLiteral("Cannot load a real-mode application");
    case LaunchErrorCode::SecondInstance:
        return QStringLiteral("Cannot load a second instance of an executable file containing "
                              "multiple, non-read-only data segments");
    case LaunchErrorCode::CompressedExecutable:
        return QStringLiteral("Cannot load a compressed executable file");
    case LaunchErrorCode::InvalidLibrary:
        return QStringLiteral("A dynamic-link library (DLL) file is invalid");
    case LaunchErrorCode::NeedsWin32Extensions:
        return QStringLiteral("Application requires Windows 32-bit extensions");
    case LaunchErrorCode::NoAssociation:
        return QStringLiteral("No association for specified file type");
    default:
        // A system error without a row speaks for itself rather than leaving the box empty.
        if (code >= LaunchErrorCode::UnlistedBase)
            return systemErrorText(code - LaunchErrorCode::UnlistedBase);
        // Reached by numbers below UnlistedBase that have no row, such as 1 or a negative code.
        // They are not taken for errno values, so the message stays empty.
        return QString();
    }
}

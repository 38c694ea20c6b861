// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// The codes of the file routines' errors (EInOutError). Codes without a name here are
/// system error numbers, shown as "I/O error N".
namespace IoErrorCode {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
/// The code a copy of a file onto itself is refused with.
inline constexpr int SharingViolation = 32;
inline constexpr int ReadBeyondEndOfFile = 100;
inline constexpr int DiskFull = 101;
inline constexpr int InvalidNumericInput = 106;
/// The program's own refusal to read a source that is not a regular file (a named pipe,
/// a device, a folder); no system number stands for it.
inline constexpr int NotRegularFile = 1000;
} // namespace IoErrorCode

/// The codes of a program start that failed (ELaunchError), one for each row of the
/// launcher's message table.
namespace LaunchErrorCode {
inline constexpr int OutOfMemoryOrCorrupt = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int SharingViolation = 5;
inline constexpr int SeparateDataSegments = 6;
inline constexpr int InsufficientMemory = 8;
inline constexpr int WrongWindowsVersion = 10;
inline constexpr int NotAnApplication = 11;
inline constexpr int OtherOperatingSystem = 12;
inline constexpr int DesignedForMsDos4 = 13;
inline constexpr int UnknownExecutableType = 14;
inline constexpr int RealModeApplication = 15;
inline constexpr int SecondInstance = 16;
inline constexpr int CompressedExecutable = 19;
inline constexpr int InvalidLibrary = 20;
inline constexpr int NeedsWin32Extensions = 21;
inline constexpr int NoAssociation = 31;
/// Codes from this number up carry a system error (errno) that has no row of its own:
/// the code is UnlistedBase + errno.
inline constexpr int UnlistedBase = 1000;
} // namespace LaunchErrorCode

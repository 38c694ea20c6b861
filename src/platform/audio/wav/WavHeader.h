// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// What is wrong with the format description of the RIFF, RIFX or RF64 WAV file open on
/// @p fd, in words for the user ("the header gives a sample rate of 0"); empty when it
/// finds nothing wrong. Used where the decoding library only says that something inside it
/// went wrong. Reads with pread(), so the descriptor's position is left alone.
QString wavHeaderFault(int fd);

/// Whether the decoding library's message @p words speaks of its own insides ("Internal
/// error : SF_INFO struct incomplete", "Unspecified internal error") rather than of the file.
bool isLibraryInternalWording(const QString &words);

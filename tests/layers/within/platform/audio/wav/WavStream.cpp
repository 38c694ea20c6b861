// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavStream.h"

#include "platform/audio/libraries/SndfileLibrary.h"
#include "platform/posix/RegularFile.h"

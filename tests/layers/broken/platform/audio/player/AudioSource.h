// SPDX-License-Identifier: GPL-3.0-or-later
// refused: platform/audio/player may not include platform/files
#include "platform/files/FileOperations.h"

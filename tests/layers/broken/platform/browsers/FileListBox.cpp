// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/analysis/FileFacts.h"
// refused: platform/browsers may not include platform/audio/player
#include "platform/audio/player/MediaPlayer.h"

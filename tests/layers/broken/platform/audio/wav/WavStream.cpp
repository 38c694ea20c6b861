// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/libraries/SndfileLibrary.h"
// refused: platform/audio/wav may not include platform/audio/player
#include "platform/audio/player/MediaPlayer.h"
// refused: platform/audio/wav may not include platform/audio/player
#include "../player/AudioSource.h"

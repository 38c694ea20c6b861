// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"

#include "app/WaveformFeed.h"
#include "commands/Rename.h"
#include "info/About.h"
#include "platform/audio/player/MediaPlayer.h"
#include "settings/Options.h"

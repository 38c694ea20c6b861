// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlaybackLevel.h"

#include "platform/audio/player/MediaPlayer.h"

#include <algorithm>

namespace PlaybackLevel {

int quieter(int level)
{
    // A hand-written level between steps goes to the step below it, not a whole step on.
    // Levels are 0 or less, so the remainder is too.
    const int onStep
        = level % kLevelStep == 0 ? level - kLevelStep : level - (level % kLevelStep + kLevelStep);
    return std::max(onStep, TMediaPlayer::kLowestLevel);
}

int louder(int level)
{
    const int onStep = level % kLevelStep == 0 ? level + kLevelStep : level - level % kLevelStep;
    return std::min(onStep, 0);
}

QString text(int level)
{
    if (level == 0)
        return QStringLiteral("0 dB");
    return QStringLiteral("\u2212%1 dB").arg(-level);
}

} // namespace PlaybackLevel

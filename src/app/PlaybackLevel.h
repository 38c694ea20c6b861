// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The preview level's steps, in whole decibels: 0 is the file as it is, and it only ever
/// goes down, in steps of kLevelStep, to the player's lowest level, so that nothing is
/// played louder than recorded.
namespace PlaybackLevel {

inline constexpr int kLevelStep = 3;
/// One step quieter: to the next multiple of the step below, at most down to the lowest.
int quieter(int level);
/// One step louder: to the next multiple of the step above, at most up to 0.
int louder(int level);
/// As the bar shows it: "−9 dB", with a true minus sign; "0 dB".
QString text(int level);

} // namespace PlaybackLevel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The preview level in whole decibels: 0 is the file as it is, and it only ever goes down,
/// in steps of kLevelStep, to kLowestLevel, so that nothing is played louder than recorded.
namespace PlaybackLevel {

inline constexpr int kLevelStep = 3;
inline constexpr int kLowestLevel = -45;

/// The level a stored value stands for: one above 0 is 0; one below the lowest step is the
/// lowest step.
int fromStored(qint32 stored);
/// One step quieter: to the next multiple of the step below, at most down to the lowest.
int quieter(int level);
/// One step louder: to the next multiple of the step above, at most up to 0.
int louder(int level);
/// As the bar shows it: "−9 dB", with a true minus sign; "0 dB".
QString text(int level);

} // namespace PlaybackLevel

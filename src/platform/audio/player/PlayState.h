// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Where a source's play stands; shared with the audio callback as an atomic.
enum class PlayState {
    Stopped, // never played, stopped, or cut short
    Playing,
    Ended, // the device has taken the last frame of a play
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// The lowest and the highest sample of one column of a file's waveform, over all its
/// channels, in [-1, 1]; silence is a column of zeros.
struct WaveformColumn {
    float low = 0.0F;
    float high = 0.0F;

    friend bool operator==(const WaveformColumn &, const WaveformColumn &) = default;
};

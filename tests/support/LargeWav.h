// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

/// Writes 16-bit PCM files too large for a 32-bit WAV header (RF64, Sony Wave64) as sparse
/// files: the sound is a hole that reads as silence, except for the regions a test puts
/// there, so a 5 GB file costs a few kilobytes of disk and no time to write.
class LargeWav {
public:
    enum class Container { Rf64, W64 };

    /// Sound placed at @p frame: interleaved samples in [-1, 1), stored as 16-bit integers,
    /// so a multiple of 1/32768 reads back exactly.
    struct Region {
        qint64 frame = 0;
        std::vector<float> samples;
    };

    /// Writes the file; false when it cannot be written.
    static bool write(const QString &path, Container container, qint64 frames, int channels,
        int rate, const std::vector<Region> &regions = {});

    /// The frames of @p channels 16-bit channels that make a data chunk of more than @p bytes;
    /// a multiple of four, so that the sound needs no padding in either container.
    static qint64 framesBeyond(qint64 bytes, int channels)
    {
        return (bytes / (2 * channels) / 4 + 1) * 4;
    }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our own chunk walk: libsndfile reads no `cue ` or `smpl` chunk in RF64 and Wave64 files.

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

/// A loop a sampler plays from a file's `smpl` chunk, in sample frames from the start of
/// the sound.
struct WavLoop {
    enum class Kind { Forward, Alternating, Backward, Other };
    qint64 start = 0;
    /// The last frame of the loop: it is played, then start follows.
    qint64 end = 0;
    Kind kind = Kind::Forward;
};

/// What a WAV file says about itself in its chunks, beyond the sound: the container, the
/// format as stored, the broadcast-WAV fields, the sampler's loops and the cue marks.
struct WavChunks {
    enum class Container { Wav, WavExtensible, Rf64, W64 };
    Container container = Container::Wav;
    /// The format as stored: bits per sample, and whether the samples are floating point.
    int bitsPerSample = 0;
    bool floatingPoint = false;
    int channels = 0;
    int sampleRate = 0;
    /// Whole frames the data chunk holds (its size over the frame's size).
    qint64 frames = 0;

    /// The broadcast-WAV (`bext`) fields as stored, without the trailing NULs; empty when
    /// the file has no such chunk. The date is "yyyy-mm-dd", the time "hh:mm:ss".
    QByteArray description;
    QByteArray originator;
    QByteArray originationDate;
    QByteArray originationTime;

    /// The `smpl` chunk's loops, in the file's order.
    std::vector<WavLoop> loops;
    /// The `cue ` chunk's marks, as sample frames, sorted, without repeats.
    std::vector<qint64> cues;

    /// The first forward loop that lies within the sound, if any.
    std::optional<WavLoop> forwardLoop() const;
};

/// Reads the chunk list of the RIFF, RF64 or Sony Wave64 file open on @p fd with pread()
/// (the descriptor's position is left alone), stepping over the sound itself, so a file
/// of any size costs a few small reads. Bounded: a damaged chunk list ends the walk, and
/// what was found so far is kept. Empty when the file is none of those containers or has
/// no usable `fmt ` chunk.
std::optional<WavChunks> readWavChunks(int fd);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/UniqueFd.h"

#include <QString>

#include <sndfile.h>

#include <memory>

/// One WAV file opened for reading with libsndfile, decoded to float frames on demand.
///
/// Owns the file descriptor and the SNDFILE. Not thread-safe: the caller serialises use.
class WavStream {
public:
    /// Opens @p path and checks its header. Raises EMCIDeviceError with a reason a user
    /// can read (missing file, no permission, not a WAV file, damaged file); the text
    /// never ends in a full stop, since the error box adds one.
    static std::unique_ptr<WavStream> open(const QString &path);
    ~WavStream();

    WavStream(const WavStream &) = delete;
    WavStream &operator=(const WavStream &) = delete;

    /// The number of frames the header promises (the file may hold fewer).
    sf_count_t frames() const { return m_info.frames; }
    int sampleRate() const { return m_info.samplerate; }
    int channels() const { return m_info.channels; }
    /// The path it was opened by.
    const QString &path() const { return m_path; }
    /// The open file's descriptor, for positioned reads (pread) of its other chunks, which
    /// leave libsndfile's position alone.
    int descriptor() const { return m_fd.get(); }
    /// libsndfile's format word (major format and encoding).
    int format() const { return m_info.format; }
    /// The length in milliseconds, clamped to a signed 32-bit number.
    qint32 lengthMs() const { return framesToMs(m_info.frames); }
    /// @p frames of this file in milliseconds, rounded down and clamped to 32 bits.
    qint32 framesToMs(sf_count_t frames) const;

    /// Reads up to @p frames interleaved float frames into @p buffer; returns how many were
    /// read. 0 means the end of the file, or a file that cannot be read further.
    sf_count_t read(float *buffer, sf_count_t frames);
    /// Moves to @p frame; false when the file cannot get there. Encodings libsndfile cannot
    /// seek in (GSM 6.10) are read again from the start up to @p frame.
    bool seek(sf_count_t frame);

private:
    WavStream(const QString &path, int fd, SNDFILE *file, const SF_INFO &info);
    bool reopenAtStart();

    // Declared in this order so that the SNDFILE is closed before its descriptor.
    UniqueFd m_fd;
    std::unique_ptr<SNDFILE, decltype(&sf_close)> m_file;
    SF_INFO m_info;
    sf_count_t m_position = 0; // the next frame read() gives
    QString m_path;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <vector>

/// What the player sends to the sound device, sample by sample, through SDL's disk driver:
/// float32 stereo at 44.1 kHz, written to a file of its own. The device is process-wide,
/// so an executable that records makes one of these before its first Open and records all
/// its cases with it.
///
/// The driver writes silence whenever nothing plays and pads to whole periods, so cases
/// look for the sound in the recording rather than at its length.
class DeviceRecording {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    using Frames = std::vector<float>;

    /// Points SDL at its disk driver and opens the device, kept open for the whole run.
    DeviceRecording();

    /// Whether the device took the format the cases compare (see the class).
    bool hasExpectedFormat() const;
    /// Frames of a device period.
    qsizetype period() const;

    /// Recordings from now on: what came before is left out.
    void mark();
    /// What the device has written since mark().
    Frames recorded() const;
    /// What the device has written since mark(), once it holds sound followed by two
    /// periods of silence (the driver writes through a buffer, in real time); what there
    /// is when that does not come within the timeout.
    Frames settled() const;

    /// The first frame of @p out at or after @p from that is not silent, or -1.
    static qsizetype firstSound(const Frames &out, qsizetype from = 0);
    /// Where @p part (interleaved frames) first appears in @p out at or after @p from, in
    /// frames, compared bit for bit; -1 when nowhere.
    static qsizetype find(const Frames &out, const Frames &part, qsizetype from = 0);
    static bool silentFrame(const Frames &out, qsizetype frame);
    /// Frames [@p from, @p to) of @p samples.
    static Frames slice(const Frames &samples, qsizetype from, qsizetype to);

private:
    QTemporaryDir m_folder;
    QString m_path;
    qint64 m_mark = 0;
};

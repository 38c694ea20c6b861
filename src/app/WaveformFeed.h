// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class TMediaPlayer;
class TRzProgressBar;
class WaveformScan;

/// Puts the playing file's waveform and cue marks on the percent bar.
///
/// The waveform is worked out beside the sound, and only once the sound has started, so
/// that it never holds up a first sound; it is taken into the bar on the progress timer's
/// ticks, as it grows. A new play or a stop drops it at once.
class WaveformFeed : public QObject {
    Q_OBJECT
public:
    WaveformFeed(TRzProgressBar *bar, TMediaPlayer *player, QObject *parent);
    ~WaveformFeed() override;

    /// A new play has been started, though it may still be opening: drops what the bar
    /// shows of the last one and draws this one's once it sounds.
    void playStarted();
    /// The play is over for good (stopped, closed or given up): drops its marks and
    /// waveform from the bar and cancels the waveform under way.
    void playEnded();
    /// A tick of the progress timer: starts the waveform once the file sounds, and takes
    /// in what has been worked out since the last tick.
    void tick();

    /// The waveform under way or done, for tests; null when there is none.
    const WaveformScan *scan() const { return m_scan.get(); }

private:
    TRzProgressBar *m_bar;
    TMediaPlayer *m_player;
    // The play this feed waits to draw; cleared once drawn or dropped.
    bool m_waiting = false;
    std::shared_ptr<WaveformScan> m_scan;
    std::uint64_t m_shownGeneration = 0;
};

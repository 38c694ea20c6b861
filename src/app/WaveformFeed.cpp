// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WaveformFeed.h"

#include "platform/audio/analysis/WaveformScan.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/controls/RzProgressBar.h"

#include <algorithm>
#include <vector>

WaveformFeed::WaveformFeed(TRzProgressBar *bar, TMediaPlayer *player, QObject *parent)
    : QObject(parent)
    , m_bar(bar)
    , m_player(player)
{
}

WaveformFeed::~WaveformFeed()
{
    if (m_scan)
        m_scan->cancel();
}

void WaveformFeed::playStarted()
{
    playEnded();
    m_waiting = true;
}

void WaveformFeed::playEnded()
{
    m_waiting = false;
    if (m_scan) {
        m_scan->cancel();
        m_scan.reset();
    }
    m_shownGeneration = 0;
    m_bar->clearWaveform();
    m_bar->setMarks({});
}

void WaveformFeed::tick()
{
    // A tick comes a full timer interval after the play began: by then the first sound
    // is out, unless the file is still opening on a slow disk. A file short enough to have
    // ended by then is drawn too.
    if (m_waiting && m_player->isOpen() && m_player->Mode() != mpOpen) {
        m_waiting = false;
        const qint64 frames = m_player->Frames();
        std::vector<double> marks;
        if (frames > 0) {
            for (qint64 cue : m_player->CueFrames())
                marks.push_back(double(cue) / double(frames));
        }
        m_bar->setMarks(std::move(marks));
        // One column a device pixel: finer would not show, coarser would look blocky.
        const int columns = std::max(1, int(m_bar->width() * m_bar->devicePixelRatioF()));
        m_scan = WaveformScan::start(m_player->FileName(), columns);
    }
    if (!m_scan)
        return;
    WaveformScan::Snapshot snapshot = m_scan->snapshot();
    if (snapshot.generation != m_shownGeneration) {
        m_shownGeneration = snapshot.generation;
        m_bar->setWaveform(std::move(snapshot.columns), m_scan->columnCount());
    }
    // Done: nothing more will come, and the thread has let go of the file.
    if (snapshot.finished)
        m_scan.reset();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Audition at the main window: the preview level, seeking in the playing file, its cue
// marks and the waveform behind the percent bar.
#include "app/mainform/MainForm.h"

#include "app/PlaybackLevel.h"
#include "app/WaveformFeed.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/forms/Timer.h"
#include "platform/ini/IniFile.h"
#include "settings/SettingsNames.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// How long the bar shows a new level in place of the percent.
constexpr int kLevelNoteMs = 1500;
// A "previous mark" this soon after a mark goes to the one before it, as on a player
// whose back button is pressed twice in a row.
constexpr qint64 kMarkGraceMs = 500;

} // namespace

void TMainForm::readLevel(const TIniFile &IniFile)
{
    // Read as every whole number of the file is: a missing or unreadable value gives 0.
    // The player keeps it within its range.
    applyLevel(IniFile.ReadInteger(SettingsNames::kSection, SettingsNames::kLevelKey, 0));
}

void TMainForm::applyLevel(int level)
{
    TMediaPlayer::setLevel(level);
    ProgressBar1->setAccessibleDescription(
        QStringLiteral("Level %1").arg(PlaybackLevel::text(TMediaPlayer::Level())));
}

void TMainForm::changeLevel(int level)
{
    const int before = TMediaPlayer::Level();
    applyLevel(level);
    ProgressBar1->setNote(PlaybackLevel::text(TMediaPlayer::Level()));
    m_levelNote->start(kLevelNoteMs);
    if (TMediaPlayer::Level() == before)
        return;
    TIniFile IniFile(SettingsNames::kFileName);
    IniFile.WriteString(
        SettingsNames::kSection, SettingsNames::kLevelKey, QString::number(TMediaPlayer::Level()));
}

void TMainForm::LevelDownClick(QObject *)
{
    changeLevel(PlaybackLevel::quieter(TMediaPlayer::Level()));
}

void TMainForm::LevelUpClick(QObject *)
{
    changeLevel(PlaybackLevel::louder(TMediaPlayer::Level()));
}

void TMainForm::LevelResetClick(QObject *)
{
    changeLevel(0);
}

void TMainForm::seekTo(qint64 frame)
{
    // Also keeps the tick below from asking a closed player for its length.
    if (MediaPlayer1->Mode() != mpPlaying)
        return;
    MediaPlayer1->SeekToFrame(frame); // kept within the file by the player
    // The bar follows at once rather than at the next tick.
    Timer1Timer(Timer1);
}

void TMainForm::SeekBackClick(QObject *)
{
    seekTo(MediaPlayer1->PositionFrame() - MediaPlayer1->Frames() / 10);
}

void TMainForm::SeekForwardClick(QObject *)
{
    seekTo(MediaPlayer1->PositionFrame() + MediaPlayer1->Frames() / 10);
}

void TMainForm::ProgressBar1Seek(double fraction)
{
    seekTo(std::llround(fraction * double(MediaPlayer1->Frames())));
}

void TMainForm::NextMarkClick(QObject *)
{
    const std::vector<qint64> marks = MediaPlayer1->CueFrames();
    const auto next = std::upper_bound(marks.begin(), marks.end(), MediaPlayer1->PositionFrame());
    if (next != marks.end())
        seekTo(*next);
}

void TMainForm::PreviousMarkClick(QObject *)
{
    // Nothing open has no length to ask for.
    if (MediaPlayer1->Mode() != mpPlaying)
        return;
    const std::vector<qint64> marks = MediaPlayer1->CueFrames();
    const qint64 length = MediaPlayer1->Length();
    const qint64 grace = length > 0 ? MediaPlayer1->Frames() * kMarkGraceMs / length : 0;
    const qint64 from = MediaPlayer1->PositionFrame() - grace;
    const auto after = std::lower_bound(marks.begin(), marks.end(), from);
    // Before the first mark lies the start of the file.
    seekTo(after == marks.begin() ? 0 : *std::prev(after));
}

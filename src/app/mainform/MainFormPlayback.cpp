// SPDX-License-Identifier: GPL-3.0-or-later
// Playback of the main window: the click, the right click, the completion notice, the
// progress tick and the stop sequence.
#include "app/mainform/MainForm.h"

#include "app/ProgressPercent.h"
#include "app/WaveformFeed.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/errors/Exception.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/Timer.h"

void TMainForm::DoPlayWav()
{
    MediaPlayer1->Close();
    Timer1->setEnabled(false);
    MediaPlayer1->setDeviceType(dtWaveAudio);
    MediaPlayer1->setFileName(FileListBox1->FileName());
    // The player loops by itself, seamlessly; it must know before the play starts.
    MediaPlayer1->setLooping(LoopMode);
    MediaPlayer1->Open();
    Timer1->setEnabled(true);
    ProgressBar1->setPercent(0);
    MediaPlayer1->Play();
    // Drawn once the sound has started, so that it never holds up the first sound.
    m_waveform->playStarted();
}

void TMainForm::FileListBox1Click(QObject *)
{
    LoopMode = false;
    DoPlayWav();
}

void TMainForm::FileListBox1MouseUp(
    QObject *, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    if (Button != Qt::RightButton)
        return;
    FileListBox1->setItemIndex(FileListBox1->ItemAtPos(QPoint(X, Y), false));
    LoopMode = true;
    DoPlayWav();
}

void TMainForm::MediaPlayer1Notify(QObject *)
{
    // The notice may belong to a play that has since been closed: judge by the mode of
    // whatever is open now. A looping play wraps inside the player and sends no notice
    // between passes; this restart is for a play whose end came before loop mode was
    // turned on. A file that no longer gives any sound refuses the play, so it stops.
    if (MediaPlayer1->Mode() == mpStopped && LoopMode) {
        MediaPlayer1->Rewind();
        MediaPlayer1->Play();
    }
}

void TMainForm::MediaPlayer1OpenFailed(const QString &Message)
{
    // Only the refusal of the file now opening: one given up since says nothing.
    if (MediaPlayer1->isOpen())
        return;
    // Where a refusal during the click leaves the window: the timer off, nothing playing.
    Timer1->setEnabled(false);
    guarded([&] { throw EMCIDeviceError(Message); });
}

void TMainForm::Timer1Timer(QObject *)
{
    const qint32 length = MediaPlayer1->Length();
    const qint32 position = MediaPlayer1->Position();
    ProgressBar1->setPercent(progressPercent(position, length));
    m_waveform->tick();
}

void TMainForm::HaltPlayback()
{
    MediaPlayer1->Close();
    Timer1->setEnabled(false);
    ProgressBar1->setPercent(0);
    m_waveform->playEnded();
}

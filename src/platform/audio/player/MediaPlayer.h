// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/player/SourceNotices.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class AudioSource;

/// Kinds of device the player can open; the program only uses wave audio.
enum TMPDeviceTypes { dtAutoSelect, dtWaveAudio };

/// The player's modes, numbered as the program's code expects them.
enum TMPModes { mpNotReady = 0, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

/// Plays one WAV file at a time on the sound device, streamed from disk.
///
/// Every member is called on the user-interface thread, and none waits on a file system.
/// Open reads the file on a thread of its own (its header, and the sound a play starts
/// with) and waits for it at most kOpenWait: on a working disk that is always enough, and
/// Open returns once done, raising what the file is refused for. When the file system is
/// slower than that (or has stopped answering), Open returns with the file still
/// opening: Mode() is mpOpen, Length() and Position() are 0, and a Play() meanwhile is
/// kept until the file is open, when it starts. A late refusal comes as OpenFailed(). Close,
/// a new Open or the end of the player gives up on an open under way, whose file the
/// thread lets go of once its read returns. Close, Stop and Rewind return once done; Play
/// returns at once and a Notify() follows when the play ends or is cut short. Length and
/// position are in milliseconds; while a file loops, the position is that within the
/// current pass.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    /// How long Open waits for the file before it leaves it opening, unless set otherwise.
    static constexpr int kOpenWait = 50;
    /// Sets how long Open waits, in milliseconds, for every player from now on.
    static void setOpenWait(int milliseconds);

    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    /// Opens the sound device on a thread of its own and returns at once, so that the
    /// first play finds it ready; a failure is reported by the first Open().
    static void prepareDevice();

    TMPDeviceTypes DeviceType() const;
    void setDeviceType(TMPDeviceTypes type);
    QString FileName() const;
    void setFileName(const QString &fileName);

    /// Whether a play goes on from the start when it reaches the end, with no gap: the
    /// last frame of a pass is followed by the first of the next. Kept across opens; a
    /// play under way takes a change at its next end. A looping play sends PassEnded()
    /// at each end and Notify() only once it stops.
    bool Looping() const;
    void setLooping(bool looping);

    /// Opens FileName (closing any open file first); an empty name opens the device alone.
    /// Raises EMCIDeviceError with a clear reason; afterwards nothing is open. May return
    /// with the file still opening (see the class).
    void Open();
    /// Closes the open file, if any, or gives up the one opening. Never raises.
    void Close();
    /// Plays from the current position to the end, rewinding first when at the end; while
    /// the file is opening, once it is open. A stopped file whose last read still hangs is
    /// not played. Raises EMCIDeviceError "No MCI device open" when nothing is open.
    void Play();
    /// Stops playing and keeps the position. Raises "No MCI device open" when nothing is open.
    void Stop();
    /// Goes back to the start. Raises "No MCI device open" when nothing is open.
    void Rewind();
    /// The current mode; mpNotReady when nothing is open, mpOpen while the file is opening.
    int Mode() const;
    /// The open file's length in ms, 0 while it is opening. Raises "No MCI device open"
    /// when nothing is open.
    qint32 Length() const;
    /// The current position in ms, 0 when nothing is open.
    qint32 Position() const;
    /// Whether a device is open (or a file opening).
    bool isOpen() const;
    /// Passes of the open file played to their end while looping; 0 after each open.
    quint32 Passes() const;

    /// The quietest preview level, in decibels.
    static constexpr int kLowestLevel = -45;
    /// Sets the level every play is heard at, in whole decibels, clamped to kLowestLevel..0
    /// (0: the file as it is; never louder, so nothing clips). For every player of the
    /// process: a play under way takes it within a device period, through a short ramp.
    static void setLevel(int decibels);
    /// The level set last, 0 at start.
    static int Level();

    /// The open file's frames; 0 while nothing is open or the file is opening.
    qint64 Frames() const;
    /// The frame sounding now, within the file (within its loop once a looping play has
    /// wrapped); 0 while nothing is open.
    qint64 PositionFrame() const;
    /// Moves the play under way to @p frame, clamped into the file, keeping its looping;
    /// a one-shot play goes on to its end and notifies as ever. Does nothing while nothing
    /// plays, or when the file's last read still hangs. Position() follows at once.
    void SeekToFrame(qint64 frame);
    /// The open file's cue marks, sorted frames inside the file; empty when it has none or
    /// nothing is open.
    std::vector<qint64> CueFrames() const;

Q_SIGNALS:
    /// A play ended or was cut short. Delivered on the user-interface thread, one by one,
    /// possibly after the play that asked for it was closed.
    void Notify();
    /// A pass of a looping play ended and the next began; the sound goes on. Delivered
    /// like Notify(), before the Notify() of the play it belongs to.
    void PassEnded();
    /// A file Open() left opening was refused; @p message is what Open() would have raised.
    /// Nothing is open afterwards.
    void OpenFailed(const QString &message);

private:
    void notify(SourceNotices::Delivery delivery, void (TMediaPlayer::*signal)());
    void adopt(std::shared_ptr<AudioSource> source);
    void openFinished();
    void dropOpening();

    class Private;
    std::unique_ptr<Private> d;
};

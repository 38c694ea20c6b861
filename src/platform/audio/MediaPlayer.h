// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <memory>

/// Kinds of device the player can open; the program only uses wave audio.
enum TMPDeviceTypes { dtAutoSelect, dtWaveAudio };

/// The player's modes, numbered as the program's code expects them.
enum TMPModes { mpNotReady = 0, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

/// Plays one WAV file at a time on the sound device, streamed from disk.
///
/// Every member is called on the user-interface thread. Open, Close, Stop and Rewind
/// return once done; Play returns at once and a Notify() follows when the play ends or
/// is cut short. Length and position are in milliseconds; while a file loops, the
/// position is that within the current pass.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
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
    /// Raises EMCIDeviceError with a clear reason; afterwards nothing is open.
    void Open();
    /// Closes the open file, if any. Never raises.
    void Close();
    /// Plays from the current position to the end, rewinding first when at the end.
    /// Raises EMCIDeviceError "No MCI device open" when nothing is open.
    void Play();
    /// Stops playing and keeps the position. Raises "No MCI device open" when nothing is open.
    void Stop();
    /// Goes back to the start. Raises "No MCI device open" when nothing is open.
    void Rewind();
    /// The current mode; mpNotReady when nothing is open.
    int Mode() const;
    /// The open file's length in ms. Raises "No MCI device open" when nothing is open.
    qint32 Length() const;
    /// The current position in ms, 0 when nothing is open.
    qint32 Position() const;
    /// Whether a device is open.
    bool isOpen() const;
    /// Passes of the open file played to their end while looping; 0 after each open.
    quint32 Passes() const;

Q_SIGNALS:
    /// A play ended or was cut short. Delivered on the user-interface thread, one by one,
    /// possibly after the play that asked for it was closed.
    void Notify();
    /// A pass of a looping play ended and the next began; the sound goes on. Delivered
    /// like Notify(), before the Notify() of the play it belongs to.
    void PassEnded();

private:
    class Private;
    std::unique_ptr<Private> d;
};

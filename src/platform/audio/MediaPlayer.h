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
/// is cut short. Length and position are in milliseconds.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    TMPDeviceTypes DeviceType() const;
    void setDeviceType(TMPDeviceTypes type);
    QString FileName() const;
    void setFileName(const QString &fileName);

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

Q_SIGNALS:
    /// A play ended or was cut short. Delivered on the user-interface thread, one by one,
    /// possibly after the play that asked for it was closed.
    void Notify();

private:
    class Private;
    std::unique_ptr<Private> d;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/DeviceRecording.h"
#include "support/TestEnvironment.h"

#include <QObject>
#include <QString>

#include <memory>

class TMediaPlayer;

/// Base of the test classes that play through a player of their own and compare what the
/// sound device was sent. The recording is made once for the run (the device is
/// process-wide); each case gets its own environment (m_env) and player (m_player).
///
/// In initTestCase(): startRecording(). In init(): createPlayer(). In cleanup():
/// tearDownPlayer().
class PlayerRecordingFixture : public QObject {
    Q_OBJECT
protected:
    PlayerRecordingFixture();
    ~PlayerRecordingFixture() override;

    /// Opens the recorded device; false when it did not take the format the cases compare.
    bool startRecording();
    /// A fresh environment and player for the case; what the device recorded before is
    /// left out from now on.
    void createPlayer();
    /// Closes the player, then removes the environment.
    void tearDownPlayer();
    /// A 16-bit WAV file @p name in the scratch folder holding @p frames frames of
    /// WavFixture's test signal.
    QString writeSignal(const QString &name, int frames, int channels = DeviceRecording::kChannels,
        int rate = DeviceRecording::kRate) const;

    std::unique_ptr<DeviceRecording> m_recording;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TMediaPlayer> m_player;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PlayerRecordingFixture.h"

#include "platform/audio/player/MediaPlayer.h"
#include "support/WavFixture.h"

#include <QDir>

#include <sndfile.h>

// Keeps one device recording for the run, which startRecording() must make before createPlayer()
// marks it, and a new environment and player for each case.
PlayerRecordingFixture::PlayerRecordingFixture() = default;
PlayerRecordingFixture::~PlayerRecordingFixture() = default;

bool PlayerRecordingFixture::startRecording()
{
    m_recording = std::make_unique<DeviceRecording>();
    return m_recording->hasExpectedFormat();
}

void PlayerRecordingFixture::createPlayer()
{
    // Comes before the player, so that the player is built with the environment already in place.
    m_env = std::make_unique<TestEnvironment>();
    m_player = std::make_unique<TMediaPlayer>();
    m_recording->mark();
}

void PlayerRecordingFixture::tearDownPlayer()
{
    // Reverse of creation: the player closes while its environment still exists.
    m_player.reset();
    m_env.reset();
}

QString PlayerRecordingFixture::writeSignal(
    const QString &name, int frames, int channels, int rate) const
{
    return WavFixture::writeSignal(QDir(m_env->path()).filePath(name),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, frames);
}

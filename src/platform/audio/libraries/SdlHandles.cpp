// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/libraries/SdlHandles.h"

#include "platform/audio/libraries/SdlLibrary.h"

// Only a library that loaded can have made a handle, so these find it loaded.
void SdlAudioStreamDeleter::operator()(SDL_AudioStream *stream) const noexcept
{
    SdlLibrary::get().SDL_FreeAudioStream(stream);
}

void SdlSemaphoreDeleter::operator()(SDL_sem *semaphore) const noexcept
{
    SdlLibrary::get().SDL_DestroySemaphore(semaphore);
}

void SdlAudioDevice::reset(SDL_AudioDeviceID id) noexcept
{
    if (m_id)
        SdlLibrary::get().SDL_CloseAudioDevice(m_id);
    m_id = id;
}

SdlAudioSubsystem::~SdlAudioSubsystem()
{
    if (m_started)
        SdlLibrary::get().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioSubsystem::start()
{
    if (!m_started)
        m_started = SdlLibrary::get().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return m_started;
}

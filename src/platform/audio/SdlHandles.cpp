// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SdlHandles.h"

#include <SDL.h>

// Pairs SDL's opens with its closes: an id or flag of zero means nothing is held, so nothing is
// released.
void SdlAudioDevice::reset(SDL_AudioDeviceID id) noexcept
{
    if (m_id)
        SDL_CloseAudioDevice(m_id);
    m_id = id;
}

SdlAudioSubsystem::~SdlAudioSubsystem()
{
    if (m_started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioSubsystem::start()
{
    // A failed start leaves the flag false, so a later call tries again.
    if (!m_started)
        m_started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return m_started;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/player/SourceDecoder.h"
#include "platform/threads/ThreadSafety.h"

/// Holds a source's decode turn for as long as it lives; see SourceDecoder for who may
/// make one.
class SCOPED_CAPABILITY HeldTurn {
public:
    explicit HeldTurn(SourceDecoder &decoder) ACQUIRE(decoder)
        : m_decoder(decoder)
    {
        m_decoder.take();
    }
    ~HeldTurn() RELEASE() { m_decoder.giveBack(); }
    HeldTurn(const HeldTurn &) = delete;
    HeldTurn &operator=(const HeldTurn &) = delete;

private:
    SourceDecoder &m_decoder;
};

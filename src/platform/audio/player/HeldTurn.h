// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/player/DecodeTurn.h"
#include "platform/threads/ThreadSafety.h"

/// Holds a DecodeTurn for as long as it lives; see DecodeTurn for who may make one.
class SCOPED_CAPABILITY HeldTurn {
public:
    explicit HeldTurn(DecodeTurn &turn) ACQUIRE(turn)
        : m_turn(turn)
    {
        m_turn.take();
    }
    ~HeldTurn() RELEASE() { m_turn.giveBack(); }
    HeldTurn(const HeldTurn &) = delete;
    HeldTurn &operator=(const HeldTurn &) = delete;

private:
    DecodeTurn &m_turn;
};

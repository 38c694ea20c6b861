// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/threads/ThreadSafety.h"

/// The right to use a source's file and the writing side of its ring, as the
/// thread-safety analysis knows it. One thread holds it at a time: the decoder thread
/// while it reads, without the source's mutex, so that a read that blocks on a stuck file
/// system holds nobody up; or the user-interface thread, under the mutex, while the
/// decoder is not reading. What keeps them apart is AudioSource's "decoding" flag, set and
/// looked at under its mutex; this object only names the turn for the analysis.
class CAPABILITY("decode turn") DecodeTurn {
public:
    void take() ACQUIRE() { }
    void giveBack() RELEASE() { }
};

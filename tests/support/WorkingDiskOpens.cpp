// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test. The tests open files on a working disk, where a user's Open is
// done by the time it returns; but a busy machine running an instrumented build can take
// longer than the player's short wait, and would turn some of those opens into background
// ones at random. The tests of a stalled file system set the user's wait again.
#include "platform/audio/player/MediaPlayer.h"

namespace {

constexpr int kWorkingDiskOpenWaitMs = 10000;

const bool g_longOpenWait = [] {
    TMediaPlayer::setOpenWait(kWorkingDiskOpenWaitMs);
    return true;
}();

} // namespace

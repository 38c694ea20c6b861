// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <sndfile.h>

#include <vector>

/// What the file says about how it is to be played, beside its sound.
struct FileMarks {
    /// A sampler's forward loop, its last frame included (loopStart <= loopEnd <
    /// frames); a negative loopEnd: none, and a looping play repeats the whole file.
    sf_count_t loopStart = 0;
    sf_count_t loopEnd = -1;
    /// Frames the file marks, sorted, each inside the file.
    std::vector<qint64> cues;
};

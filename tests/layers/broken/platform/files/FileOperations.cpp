// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/UniqueFd.h"
// refused: platform/files may not include platform/controls
#include "platform/controls/Bevel.h"
// refused: platform/files may not include platform/volumes
#include "platform/volumes/Volume.h"
// refused: platform/files may not include platform/posixtools
#include "platform/posixtools/Spawn.h"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "../wav/WavStream.h"
#include "platform/threads/Mutex.h"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors/EInOutError.h"
#include "platform/posix/UniqueFd.h"

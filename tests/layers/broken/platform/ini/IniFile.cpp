// SPDX-License-Identifier: GPL-3.0-or-later
// refused: reaches outside the source root
#include "../../../outside.h"

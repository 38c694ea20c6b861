// SPDX-License-Identifier: GPL-3.0-or-later
// refused: commands may not include settings
#include "settings/Options.h"
// refused: commands may not include app/mainform
#include "app/mainform/MainForm.h"

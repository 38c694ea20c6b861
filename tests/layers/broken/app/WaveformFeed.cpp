// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/RzProgressBar.h"
// refused: app may not include app/mainform
#include "app/mainform/MainForm.h"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainform/MainForm.h"
#include "platform/forms/Application.h"

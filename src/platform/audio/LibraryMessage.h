// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// withoutFullStop() and systemErrorText() live with the errors; SDL's own text is here.
#include "platform/errors/SystemErrorText.h"

class QString;

/// SDL's message for the last error it met, as withoutFullStop() gives it.
QString sdlErrorText();

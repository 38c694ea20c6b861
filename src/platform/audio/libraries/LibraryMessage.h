// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

/// SDL's message for the last error it met, as withoutFullStop() gives it.
QString sdlErrorText();

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/ModalAnswerer.h"

#include <QString>

/// Answers for the dialogs of Copy, Move and Rename, given as the user fills them in.
/// Each is called as the next modal window opens; a test that does something else at that
/// moment too calls it from its own answer.

/// Opens @p folder in the location dialog the way a double click does, then presses OK.
ModalAnswerer::Answer chooseFolder(const QString &folder);
/// Types @p name as the new name in the Rename dialog, then presses OK.
ModalAnswerer::Answer renameTo(const QString &name);

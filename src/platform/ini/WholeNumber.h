// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <optional>

/// Converts @p text to a 32-bit signed number the way hand-edited settings are read:
/// leading blanks, then either an optional sign and decimal digits within the 32-bit range,
/// or "$" and at most 32 bits of hexadecimal digits taken as a bit pattern ("$FFFFFFFF" is
/// -1). Nothing may follow the digits. Returns nothing for any other text.
std::optional<qint32> parseWholeNumber(QStringView text);

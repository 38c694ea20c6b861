// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

/// The percent the progress bar shows for @p position of @p length: the quotient and the
/// product are each rounded to a 64-bit significand (long double), then the product is
/// rounded to the nearest whole number, ties to even. A length of 0 gives 0.
quint8 progressPercent(qint32 position, qint32 length);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgressPercent.h"

#include <cmath>

quint8 progressPercent(qint32 position, qint32 length)
{
    // A file without samples has no ratio; a tick must not fail ten times a second.
    if (length <= 0)
        return 0;
    const long double quotient = static_cast<long double>(position) / length;
    const long double product = quotient * 100.0L;
    // nearbyintl rounds in the current mode, which is to nearest with ties to even.
    const long double rounded = std::nearbyintl(product);
    if (rounded <= 0)
        return 0;
    if (rounded >= 255)
        return 255;
    return static_cast<quint8>(rounded);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/SourceNotices.h"

#include <utility>

// --- User-interface thread (and the opening thread, which makes the source)

SourceNotices::SourceNotices(Sinks sinks)
    : m_sinks(std::move(sinks))
{
}

SourceNotices::Due SourceNotices::take(quint32 passes, quint32 ends)
{
    Due due;
    due.sinks = m_sinks;
    // The exchange stores the new count and yields the old: with 3 sent and 5 counted, 2 are due,
    // and unsigned subtraction holds across a wrap.
    due.passes = passes - std::exchange(m_passesSent, passes);
    due.ends = ends - std::exchange(m_endsSent, ends);
    return due;
}

void SourceNotices::Due::send(Delivery delivery) const
{
    // After drop() the sinks are empty, and calling an empty std::function would throw.
    for (quint32 pass = 0; pass < passes && sinks.passEnded; ++pass)
        sinks.passEnded(delivery);
    for (quint32 end = 0; end < ends && sinks.ended; ++end)
        sinks.ended(delivery);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>

/// The notices a source sends of its plays and passes: where they go, and how many of
/// those the audio callback has counted have been sent. Kept under the source's mutex;
/// what is due is taken under it and sent once it has been let go of, so that a sink may
/// call the source again.
class SourceNotices {
public:
    /// How a notice reaches its sink: Now from the event loop (the callback's notices,
    /// which came through the output's eventfd), Queued from inside a call of the
    /// user-interface thread (a stop, a play, a close), whose caller must not see its own
    /// notice run. Either way on the user-interface thread.
    enum class Delivery { Now, Queued };
    using Sink = std::function<void(Delivery)>;
    struct Sinks {
        Sink ended; // once per play that ends or is cut short
        Sink passEnded; // once per pass of a looping play played to its end
    };

    /// The notices due, with the sinks they go to.
    struct Due {
        Sinks sinks;
        quint32 passes = 0;
        quint32 ends = 0;
        /// Sends them: the passes first, since a pass ends before the play it belongs to.
        void send(Delivery delivery) const;
    };

    explicit SourceNotices(Sinks sinks);

    /// What is due now that the callback has counted @p passes passes and @p ends ends
    /// since the open; they count as sent.
    Due take(quint32 passes, quint32 ends);
    /// Sends nothing more: the source is closed.
    void drop() { m_sinks = {}; }

private:
    Sinks m_sinks;
    quint32 m_passesSent = 0;
    quint32 m_endsSent = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/EventCounter.h"

#include <QPointer>

class DecoderThread;
class QSocketNotifier;

/// How the audio callback tells the user-interface thread that a play or a pass has ended,
/// without touching a Qt object: it posts to an eventfd, a socket notifier wakes the event
/// loop, and every attached source then posts its own notices there.
class EndedPlaysNotice {
public:
    /// @p decoder: whose attached sources are told to post.
    explicit EndedPlaysNotice(const DecoderThread &decoder);
    ~EndedPlaysNotice();
    EndedPlaysNotice(const EndedPlaysNotice &) = delete;
    EndedPlaysNotice &operator=(const EndedPlaysNotice &) = delete;

    /// Opens the eventfd and, once there is an application object, watches it. Raises
    /// EMCIDeviceError "No sound device: <the system's reason>" when there is no descriptor
    /// left. User-interface thread, before the keeper starts and before any device opens.
    void watch();
    /// One write that never blocks, fit for the audio callback.
    void post() const { m_counter.post(); }

private:
    void postEndedPlays();

    const DecoderThread &m_decoder;
    // Opened on the user-interface thread before any other thread posts to it, and not
    // changed afterwards.
    EventCounter m_counter;
    // User-interface thread only. Owned by the application object, so that it goes with
    // the event loop it serves.
    QPointer<QSocketNotifier> m_notifier;
};

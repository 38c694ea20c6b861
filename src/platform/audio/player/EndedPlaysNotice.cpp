// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/EndedPlaysNotice.h"

#include "platform/audio/player/AudioSource.h"
#include "platform/audio/player/DecoderThread.h"
#include "platform/errors/Exception.h"
#include "platform/errors/SystemErrorText.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>

#include <cerrno>

// --- User-interface thread

EndedPlaysNotice::EndedPlaysNotice(const DecoderThread &decoder)
    : m_decoder(decoder)
{
}

// The QPointer turns null when the application object deletes the notifier first, and deleting
// null does nothing.
EndedPlaysNotice::~EndedPlaysNotice()
{
    // Its owner, the application object, may be gone already.
    delete m_notifier.data();
}

void EndedPlaysNotice::watch()
{
    if (!m_counter.open())
        throw EMCIDeviceError(QStringLiteral("No sound device: %1").arg(systemErrorText(errno)));
    // Without an application object the counter is open but unwatched; a notifier still alive is
    // kept.
    if (!m_notifier && QCoreApplication::instance()) {
        m_notifier = new QSocketNotifier(
            m_counter.descriptor(), QSocketNotifier::Read, QCoreApplication::instance());
        // The lambda holds this, so the connection must not outlive it: the destructor deletes the
        // notifier, which ends it.
        QObject::connect(m_notifier.data(), &QSocketNotifier::activated, m_notifier.data(),
            [this] { postEndedPlays(); });
    }
}

void EndedPlaysNotice::postEndedPlays()
{
    // Taken before the walk, so that a post arriving during it wakes the loop again.
    if (m_counter.take() == 0)
        return; // nothing new: another wake-up took it already
    // Walks a copy whose shared pointers keep each source alive, with the decoder thread's mutex
    // already released.
    for (const auto &source : m_decoder.sources())
        source->postEndedPlays();
}

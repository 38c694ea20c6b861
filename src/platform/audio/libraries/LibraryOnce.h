// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/errors/Exception.h"

#include <QString>

#include <atomic>
#include <mutex>

/// A library's table of functions, loaded by Functions::load(Functions::kSoname) on the
/// first get() from any thread. A failure to load is kept and thrown again on every call,
/// so that each play says the same thing rather than trying the loader again.
template<typename Functions> class LibraryOnce {
public:
    const Functions &get()
    {
        std::call_once(m_once, [this] {
            try {
                m_functions = Functions::load(Functions::kSoname);
                m_loaded.store(true, std::memory_order_release);
            } catch (const EMCIDeviceError &error) {
                m_failure = error.message();
            }
        });
        if (!m_failure.isEmpty())
            throw EMCIDeviceError(m_failure);
        return m_functions;
    }

    /// The functions if an earlier get() has loaded them, else null; never loads.
    const Functions *ifLoaded() const
    {
        return m_loaded.load(std::memory_order_acquire) ? &m_functions : nullptr;
    }

private:
    std::once_flag m_once;
    Functions m_functions;
    QString m_failure;
    std::atomic<bool> m_loaded { false };
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Application.h"

#include <exception>
#include <utility>

/// Runs an event handler so that no exception travels through Qt's own frames: what
/// leaves the handler is shown in the error box, the rest of the handler is abandoned
/// and the program goes on.
template<typename Handler> void guarded(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception &error) {
        TApplication::ShowException(error);
    } catch (...) {
        TApplication::ShowException(QStringLiteral("Unknown error"));
    }
}

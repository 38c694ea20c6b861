// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <utility>

/// Runs @p action and returns the message of the @p Error it throws, or nothing when it
/// throws none. Nothing differs from an empty message, so a refusal without words shows.
/// Any other exception goes on to the test, which then fails.
template<class Error, class Action> std::optional<QString> thrownMessage(Action &&action)
{
    try {
        std::forward<Action>(action)();
    } catch (const Error &error) {
        return error.message();
    }
    return std::nullopt;
}

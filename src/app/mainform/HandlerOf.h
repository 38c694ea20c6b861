// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mainform/MainForm.h"
#include "platform/forms/EventGuard.h"

/// Wraps a handler of @p form so that an exception leaving it reaches the error box.
template<typename... Args>
auto handlerOf(TMainForm *form, void (TMainForm::*method)(QObject *, Args...), QObject *sender)
{
    return [form, method, sender](
               Args... args) { guarded([&] { (form->*method)(sender, args...); }); };
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Results a modal window or message dialog ends with.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7,
};

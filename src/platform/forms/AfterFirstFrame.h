// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

/// Runs @p action once, on the event loop, after @p window has painted its first frame, so
/// that work which is not needed to show the window does not delay it. Nothing runs if the
/// window is destroyed before it has painted.
void afterFirstFrame(QWidget *window, std::function<void()> action);

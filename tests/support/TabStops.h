// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

/// The control Tab moves to from @p widget: the next one in the focus chain that takes
/// focus by Tab (labels and panels take none). Asks the chain, so it needs no shown window.
QWidget *nextTabStop(QWidget *widget);

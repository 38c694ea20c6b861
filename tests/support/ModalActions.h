// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class QPushButton;
class QWidget;

/// The ways a user answers a modal window; kept as ints in test data columns.
enum ModalAction { PressEnter, PressEscape, CloseBox, ClickFirst, ClickSecond };

/// The push buttons of @p modal as the user sees them, left to right on the screen.
QList<QPushButton *> buttonsLeftToRight(QWidget *modal);

/// Answers @p modal as the user would: a key to its focused control, its close box, or a
/// click on the first or second of its buttons from the left.
void act(QWidget *modal, ModalAction action);

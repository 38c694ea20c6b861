// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ModalActions.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>

// Finds a modal window's buttons by their place on the screen and answers the window with a key, a
// close or a click.
QList<QPushButton *> buttonsLeftToRight(QWidget *modal)
{
    auto buttons = modal->findChildren<QPushButton *>();
    // On the screen, since the buttons of a window may sit in different panels.
    std::sort(buttons.begin(), buttons.end(), [](auto *a, auto *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}

void act(QWidget *modal, ModalAction action)
{
    // Keys go to the focused control, or to the window itself when nothing in it has the focus.
    QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
    switch (action) {
    case PressEnter:
        QTest::keyClick(target, Qt::Key_Return);
        break;
    case PressEscape:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    case CloseBox:
        modal->close();
        break;
    case ClickFirst:
    case ClickSecond:
        // The window must have at least one button for ClickFirst and two for ClickSecond, as at()
        // does not check for the caller.
        buttonsLeftToRight(modal).at(action == ClickFirst ? 0 : 1)->click();
        break;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TabStops.h"

#include <QWidget>

// Walks the focus chain from the widget's successor; a full circle without a match returns the
// widget itself.
QWidget *nextTabStop(QWidget *widget)
{
    QWidget *next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

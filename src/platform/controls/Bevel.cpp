// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Bevel.h"

#include <QPainter>

// Draws both lines from the current size and palette at each paint: at height 20 they fall on rows
// 18 and 19.
TBevel::TBevel(QWidget *parent)
    : QWidget(parent)
{
}

void TBevel::paintEvent(QPaintEvent *)
{
    if (height() < 2)
        return;
    QPainter painter(this);
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, bottom - 1, right, bottom - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, bottom, right, bottom);
}

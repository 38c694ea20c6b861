// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/RzPanel.h"

#include <QPainter>

// Paints up to two decorations over a filled background: two-pixel bevel lines along the chosen
// sides, then a one-pixel sunken frame set in by a margin. Their setters store the value and ask
// for a repaint, where paintEvent() reads it. The inset is separate: it moves the contents and
// insideRect(), not the lines.
TRzPanel::TRzPanel(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
}

void TRzPanel::setBevelSides(Qt::Edges sides)
{
    m_sides = sides;
    update();
}

void TRzPanel::setInset(int pixels)
{
    m_inset = pixels;
    // Gives a layout in the panel the same area that insideRect() returns: an inset of 4 in a 100
    // x 50 panel leaves 92 x 42.
    setContentsMargins(pixels, pixels, pixels, pixels);
}

QRect TRzPanel::insideRect() const
{
    return rect().adjusted(m_inset, m_inset, -m_inset, -m_inset);
}

void TRzPanel::setSunkenFrame(int margin)
{
    // A negative margin turns the frame off; 0 puts it on the panel's outermost pixels.
    m_sunkenMargin = margin;
    update();
}

void TRzPanel::paintEvent(QPaintEvent *)
{
    if (!m_sides && m_sunkenMargin < 0)
        return;
    QPainter painter(this);
    paintBevelSides(painter);
    paintSunkenFrame(painter);
}

void TRzPanel::paintBevelSides(QPainter &painter)
{
    if (!m_sides)
        return;
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const int right = width() - 1;
    const int bottom = height() - 1;
    auto line = [&](const QColor &colour, int x1, int y1, int x2, int y2) {
        painter.setPen(colour);
        painter.drawLine(x1, y1, x2, y2);
    };
    // Later sides overwrite the corner pixels they share with earlier ones: with top and left both
    // set, pixel (1, 0) ends in the left side's shadow.
    if (m_sides & Qt::TopEdge) {
        line(highlight, 0, 0, right, 0);
        line(shadow, 0, 1, right, 1);
    }
    if (m_sides & Qt::BottomEdge) {
        line(highlight, 0, bottom - 1, right, bottom - 1);
        line(shadow, 0, bottom, right, bottom);
    }
    if (m_sides & Qt::LeftEdge) {
        line(highlight, 0, 0, 0, bottom);
        line(shadow, 1, 0, 1, bottom);
    }
    if (m_sides & Qt::RightEdge) {
        line(highlight, right - 1, 0, right - 1, bottom);
        line(shadow, right, 0, right, bottom);
    }
}

void TRzPanel::paintSunkenFrame(QPainter &painter)
{
    if (m_sunkenMargin < 0)
        return;
    const QRect frame
        = rect().adjusted(m_sunkenMargin, m_sunkenMargin, -m_sunkenMargin, -m_sunkenMargin);
    // A margin of 5 in a 10 x 10 panel leaves no width, so no frame is drawn.
    if (frame.isEmpty())
        return;
    // The lit sides are drawn last, so they own the top-right and bottom-left corners,
    // as on a classic desktop's sunken edge.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
}

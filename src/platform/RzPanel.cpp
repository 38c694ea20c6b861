/*
 * Paints a filled panel with optional etched lines along its edges and keeps an inset for its
 * contents. Qt fills the background before paintEvent runs, so that method adds only the lines.
 */
#include "platform/RzPanel.h"

#include <QPainter>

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
    // The margins steer a layout only; children placed by hand have to use insideRect.
    setContentsMargins(pixels, pixels, pixels, pixels);
}

QRect TRzPanel::insideRect() const
{
    // A panel of 427 by 230 with an inset of 5 gives 417 by 220 at (5, 5).
    return rect().adjusted(m_inset, m_inset, -m_inset, -m_inset);
}

void TRzPanel::paintEvent(QPaintEvent *)
{
    if (!m_sides)
        return;
    QPainter painter(this);
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const int right = width() - 1;
    const int bottom = height() - 1;
    auto line = [&](const QColor &colour, int x1, int y1, int x2, int y2) {
        painter.setPen(colour);
        painter.drawLine(x1, y1, x2, y2);
    };
    if (m_sides & Qt::TopEdge) {
        line(highlight, 0, 0, right, 0);
        line(shadow, 0, 1, right, 1);
    }
    // At a height of 49 the pair fills rows 47 and 48. Edges drawn later paint over earlier ones
    // where they meet in a corner.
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/RzProgressBar.h"

#include "platform/controls/RzProgressBarAccessible.h"

#include <QAccessible>
#include <QPainter>

#include <cmath>

namespace {
// Draws a percent bar and announces its changes to accessibility clients. A new value goes through
// setPercent(), which stores it, paints synchronously and then sends the accessibility event.
// paintEvent() rebuilds the whole picture from that one stored value: frame, white interior,
// filled part, then the caption. Both the fill and the two-colour caption depend on the rectangle
// that interior() and filledWidth() give.
constexpr int FrameWidth = 2;
}

TRzProgressBar::TRzProgressBar(QWidget *parent)
    : QWidget(parent)
{
    RzProgressBarAccessible::install();
}

void TRzProgressBar::setPercent(quint8 percent)
{
    // Leaving here keeps the counter and the accessibility event tied to real changes, however
    // often the same value is sent.
    if (percent == m_percent)
        return;
    m_percent = percent;
    ++m_valueRepaints;
    repaint();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, int(m_percent));
        QAccessible::updateAccessibility(&change);
    }
}

QRect TRzProgressBar::interior() const
{
    return rect().adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
}

int TRzProgressBar::filledWidth() const
{
    const int full = interior().width();
    // Rounded to the nearest pixel: a 154-pixel bar has 150 inside, so 33 percent gives 49.5 and
    // fills 50. The bound below keeps a percent over 100 from painting across the frame.
    const int filled = int(std::lround(double(full) * m_percent / 100.0));
    return qBound(0, filled, full);
}

void TRzProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette pal = palette();
    const int right = width() - 1;
    const int bottom = height() - 1;

    // Sunken 3-D frame: shadow and dark on the top and left, highlight and light below.
    painter.setPen(pal.color(QPalette::Dark));
    // The dark lines stop one pixel short because the light lines, drawn later, own the top right
    // and bottom left corners.
    painter.drawLine(0, 0, right - 1, 0);
    painter.drawLine(0, 0, 0, bottom - 1);
    painter.setPen(pal.color(QPalette::Shadow));
    painter.drawLine(1, 1, right - 2, 1);
    painter.drawLine(1, 1, 1, bottom - 2);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
    painter.setPen(pal.color(QPalette::Midlight));
    painter.drawLine(1, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, 1, right - 1, bottom - 1);

    const QRect inside = interior();
    const QColor highlight = pal.color(QPalette::Highlight);
    painter.fillRect(inside, Qt::white);
    const QRect filled(inside.left(), inside.top(), filledWidth(), inside.height());
    painter.fillRect(filled, highlight);

    const QString text = QStringLiteral("%1%").arg(m_percent);
    painter.setFont(font());
    painter.save();
    painter.setClipRect(filled);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.restore();
    // The same text is drawn again at the same place, clipped to the rest of the interior, so a
    // digit that straddles the edge of the fill changes colour partway through.
    painter.setClipRegion(QRegion(inside).subtracted(QRegion(filled)));
    painter.setPen(highlight);
    painter.drawText(inside, Qt::AlignCenter, text);
}

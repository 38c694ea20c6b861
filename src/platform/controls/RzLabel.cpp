// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/RzLabel.h"

#include <QPainter>

// Keeps caption, alignment, style and shadow depth as plain fields; each setter stores its value
// and asks for a repaint, and paintEvent() builds the whole look from them, so the setters may be
// called in any order.
TRzLabel::TRzLabel(QWidget *parent)
    : QWidget(parent)
{
}

void TRzLabel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TRzLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TRzLabel::setTextStyle(TTextStyle style)
{
    m_style = style;
    update();
}

void TRzLabel::setShadowDepth(int pixels)
{
    m_shadowDepth = pixels;
    update();
}

void TRzLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    auto drawCopy = [&](const QColor &colour, int dx, int dy) {
        painter.setPen(colour);
        painter.drawText(rect().translated(dx, dy), int(m_alignment), m_caption);
    };
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    // The copies go down back to front: the text itself is always drawn last, on top.
    switch (m_style) {
    case tsNone:
        break;
    case tsRaised:
        drawCopy(highlight, -1, -1);
        drawCopy(shadow, 1, 1);
        break;
    case tsRecessed:
        drawCopy(highlight, 1, 1);
        drawCopy(shadow, -1, -1);
        break;
    case tsShadow:
        // Depth 2 puts the copy 2 pixels right and down; 0 puts it right under the text, and a
        // negative depth moves it up and left.
        drawCopy(shadow, m_shadowDepth, m_shadowDepth);
        break;
    }
    // Naming the Active group keeps an enabled label's colour the same when its window is
    // inactive.
    const QColor text = isEnabled() ? palette().color(QPalette::Active, QPalette::WindowText)
                                    : palette().color(QPalette::Disabled, QPalette::WindowText);
    drawCopy(text, 0, 0);
}

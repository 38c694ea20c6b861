// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/SpeedButton.h"

#include "platform/pictures/Pictures.h"

// Sets a tool button's focus and caption style at construction; the picture is loaded separately,
// at the size it is shown.
TSpeedButton::TSpeedButton(QWidget *parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // QToolButton shows only the icon by default, which would hide the caption.
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::setGlyph(const QString &name, int size)
{
    setIcon(Pictures::icon(name, QSize(size, size)));
    setIconSize(QSize(size, size));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <Qt>

class QLabel;
class QString;
class QWidget;

/// Gives a Help or About window the look both share: Arial 13 px, black text.
void applyInfoWindowLook(QWidget *window);

/// Places a plain label of fixed size in @p holder; it shows the holder's background.
QLabel *placeLabel(QWidget *holder, const char *name, const QRect &geometry, const QString &text,
    Qt::Alignment alignment);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/InfoWindowLook.h"

#include "platform/forms/Application.h"

#include <QLabel>
#include <QPalette>
#include <QString>

// Sets the font and text colour of an information window and builds its fixed-size labels. The
// palette is copied, changed in one role and set back, which keeps its other colours.
void applyInfoWindowLook(QWidget *window)
{
    window->setFont(TApplication::windowFont());
    QPalette palette = window->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(palette);
}

QLabel *placeLabel(QWidget *holder, const char *name, const QRect &geometry, const QString &text,
    Qt::Alignment alignment)
{
    auto *label = new QLabel(text, holder);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFixedSize(geometry.size());
    label->setAlignment(alignment | Qt::AlignTop);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as such.
    label->setTextFormat(Qt::PlainText);
    return label;
}

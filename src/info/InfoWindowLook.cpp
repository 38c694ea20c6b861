#include "info/InfoWindowLook.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>

QFont arialOfPixels(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    // Without Arial, fontconfig picks the metric-compatible Liberation Sans, so the
    // lines still fit the boxes they were measured for.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

void applyInfoWindowLook(QWidget *window)
{
    window->setFont(arialOfPixels(13));
    QPalette palette = window->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(palette);
}

QLabel *placeLabel(QWidget *holder, const char *name, const QRect &geometry,
                   const QString &text, Qt::Alignment alignment)
{
    auto *label = new QLabel(text, holder);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFixedSize(geometry.size());
    label->setAlignment(alignment | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

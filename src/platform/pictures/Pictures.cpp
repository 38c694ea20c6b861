// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pictures/Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

} // namespace

QPixmap Pictures::pixmap(const QString &name, QSize size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap result(size * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    if (renderer.isValid()) {
        QPainter painter(&result);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return result;
}

QIcon Pictures::icon(const QString &name, QSize size)
{
    QIcon result;
    result.addPixmap(pixmap(name, size), QIcon::Normal);
    const QString disabled = name + QStringLiteral("-disabled");
    if (QFile::exists(resourcePath(disabled)))
        result.addPixmap(pixmap(disabled, size), QIcon::Disabled);
    return result;
}

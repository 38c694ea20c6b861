// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pictures/Pictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

qreal pixelRatio()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

/// The icons rendered so far, by name, size and pixel ratio.
QHash<QString, QIcon> &renderedIcons()
{
    static QHash<QString, QIcon> icons;
    static const bool releasedAtExit = [] {
        // Pixmaps go before the application object that their drawing depends on.
        qAddPostRoutine([] { renderedIcons().clear(); });
        return true;
    }();
    Q_UNUSED(releasedAtExit);
    return icons;
}

QIcon render(const QString &name, QSize size)
{
    QIcon result;
    result.addPixmap(Pictures::pixmap(name, size), QIcon::Normal);
    const QString disabled = name + QStringLiteral("-disabled");
    if (QFile::exists(resourcePath(disabled)))
        result.addPixmap(Pictures::pixmap(disabled, size), QIcon::Disabled);
    return result;
}

} // namespace

QPixmap Pictures::pixmap(const QString &name, QSize size)
{
    const qreal ratio = pixelRatio();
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
    // Qt keeps every pixmap an icon draws in its pixmap cache, under the pixmap's identity.
    // Rendered anew for each window, the same picture would leave one more entry there each
    // time a window opens, none of them ever found again; shared, it is found every time.
    const QString key = QStringLiteral("%1@%2x%3@%4")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(pixelRatio());
    QHash<QString, QIcon> &icons = renderedIcons();
    auto found = icons.constFind(key);
    if (found == icons.constEnd())
        found = icons.insert(key, render(name, size));
    return *found;
}

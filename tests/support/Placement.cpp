// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Placement.h"

#include <QDebug>
#include <QWidget>

// Checks existence, then parent, then geometry, and reports only the first that is wrong.
QString misplacement(
    QWidget *window, const QString &object, const QString &parent, const QRect &rect)
{
    const auto *widget = window->findChild<QWidget *>(object);
    if (!widget)
        return QStringLiteral("no widget named %1").arg(object);
    const QString holder = widget->parentWidget()->objectName();
    if (holder != parent)
        return QStringLiteral("%1 is held by %2, not by %3").arg(object, holder, parent);
    // Geometry is relative to the parent widget, so it means something only once the parent is
    // known to be right.
    if (widget->geometry() != rect) {
        QString text;
        QDebug(&text).nospace().noquote()
            << object << " is at " << widget->geometry() << ", not at " << rect;
        return text;
    }
    return QString();
}

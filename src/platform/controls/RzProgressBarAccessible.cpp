// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/RzProgressBarAccessible.h"

#include "platform/controls/RzProgressBar.h"

namespace {

// Connects the percent bar to Qt's accessibility through a factory that is registered once. Qt
// asks the factory for an interface by class name, and a null answer leaves the object to other
// factories. The resulting object stores no value of its own: text and number are read from the
// widget at each query.
QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className == QLatin1String("TRzProgressBar") && object && object->isWidgetType())
        return new RzProgressBarAccessible(static_cast<TRzProgressBar *>(object));
    return nullptr;
}

} // namespace

RzProgressBarAccessible::RzProgressBarAccessible(TRzProgressBar *bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar)
{
}

void RzProgressBarAccessible::install()
{
    // A static local is initialised once, so repeated calls from bar constructors register a
    // single factory.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

TRzProgressBar *RzProgressBarAccessible::bar() const
{
    return static_cast<TRzProgressBar *>(widget());
}

void *RzProgressBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The value interface is the second base class, at its own address within the object. The cast
    // adjusts the pointer before it becomes void*, which loses the type.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString RzProgressBarAccessible::text(QAccessible::Text kind) const
{
    // What the bar writes in its middle, for readers that speak the text of a value.
    if (kind == QAccessible::Value)
        return QStringLiteral("%1%").arg(bar()->Percent());
    return QAccessibleWidget::text(kind);
}

QVariant RzProgressBarAccessible::currentValue() const
{
    // Converted to int so that the variant holds the same type as the change event sent by
    // setPercent().
    return int(bar()->Percent());
}

void RzProgressBarAccessible::setCurrentValue(const QVariant &)
{
    // Only playback moves the bar.
}

QVariant RzProgressBarAccessible::maximumValue() const
{
    return 100;
}

QVariant RzProgressBarAccessible::minimumValue() const
{
    return 0;
}

QVariant RzProgressBarAccessible::minimumStepSize() const
{
    return 1;
}

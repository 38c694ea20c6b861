// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/DriveComboBoxAccessible.h"

#include "platform/browsers/DriveComboBox.h"

#include <QAbstractItemView>
#include <QKeySequence>

namespace {

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    // Qt asks the factories about the object's own class first and then each base class, so a
    // class derived from TDriveComboBox also ends up here. The name match is what justifies the
    // static_cast; null leaves the object to the other factories.
    if (className == QLatin1String("TDriveComboBox") && object && object->isWidgetType())
        return new DriveComboBoxAccessible(static_cast<TDriveComboBox *>(object));
    return nullptr;
}

} // namespace

DriveComboBoxAccessible::DriveComboBoxAccessible(TDriveComboBox *selector)
    : QAccessibleWidget(selector, QAccessible::ComboBox)
{
}

void DriveComboBoxAccessible::install()
{
    // Each selector's constructor calls this, but the initializer of a local static runs just
    // once, so a second selector does not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

TDriveComboBox *DriveComboBoxAccessible::selector() const
{
    // Holds because the constructor accepts nothing but a TDriveComboBox.
    return static_cast<TDriveComboBox *>(widget());
}

QString DriveComboBoxAccessible::text(QAccessible::Text kind) const
{
    // Qt's own combo box on Linux speaks its entry as its name, so a reader would say
    // "/ []" and never what the control is for.
    switch (kind) {
    case QAccessible::Value:
        return selector()->currentText();
    case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(kind);
    }
}

int DriveComboBoxAccessible::childCount() const
{
    // The list view, also while closed. Must agree with child() and indexOfChild(), which know
    // index 0 alone.
    return 1;
}

QAccessibleInterface *DriveComboBoxAccessible::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(selector()->view()) : nullptr;
}

int DriveComboBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return child && child->object() == selector()->view() ? 0 : -1;
}

QStringList DriveComboBoxAccessible::actionNames() const
{
    return { showMenuAction(), pressAction() };
}

QString DriveComboBoxAccessible::localizedActionDescription(const QString &actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return QStringLiteral("Open the list of volumes");
    return QString();
}

void DriveComboBoxAccessible::doAction(const QString &actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    // Held as a QComboBox because TDriveComboBox makes showPopup() private. The call is still
    // virtual, so the volumes are read again before the list opens. Either action closes a list
    // that is already open.
    QComboBox *box = selector();
    if (box->view()->isVisible())
        box->hidePopup();
    else
        box->showPopup();
}

QStringList DriveComboBoxAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

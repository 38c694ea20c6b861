// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class TDriveComboBox;

/// What a screen reader learns of the volume selector: a combo box named by what it
/// selects ("Volume"), whose value is the volume shown, with the list of volumes as its
/// child and an action that opens that list.
class DriveComboBoxAccessible : public QAccessibleWidget {
public:
    explicit DriveComboBoxAccessible(TDriveComboBox *selector);

    /// Makes Qt's accessibility use this class for every TDriveComboBox. Idempotent.
    static void install();

    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString &actionName) const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    TDriveComboBox *selector() const;
};

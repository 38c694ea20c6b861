// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TRzProgressBar;

/// What a screen reader learns of the percent bar: a progress bar whose value is the
/// percent shown, from 0 to 100, read-only.
class RzProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit RzProgressBarAccessible(TRzProgressBar *bar);

    /// Makes Qt's accessibility use this class for every TRzProgressBar. Idempotent.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TRzProgressBar *bar() const;
};

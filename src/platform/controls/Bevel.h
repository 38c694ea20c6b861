// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

/// An etched horizontal line along the bottom of its box: a 1-pixel button-shadow line
/// at the second-to-last row above a 1-pixel button-highlight line at the last row.
class TBevel : public QWidget {
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

/// A horizontal percent bar in a two-pixel sunken frame: white inside, the filled part in
/// the highlight colour, the value written in the middle as "N%" — white over the filled
/// part, in the highlight colour elsewhere.
class TRzProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TRzProgressBar(QWidget *parent);

    quint8 Percent() const { return m_percent; }
    /// Stores the value and repaints at once; an unchanged value does nothing.
    void setPercent(quint8 percent);

    /// Width in pixels of the filled part for the current percent.
    int filledWidth() const;
    /// Number of times the bar has repainted itself because its value changed.
    int valueRepaints() const { return m_valueRepaints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect interior() const;

    quint8 m_percent = 0;
    int m_valueRepaints = 0;
};

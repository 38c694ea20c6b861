// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QPainter;

/// A plain panel in the button-face colour that can draw an etched line along chosen
/// edges: a 1-pixel button-highlight line above a 1-pixel button-shadow line.
class TRzPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRzPanel(QWidget *parent);

    /// The edges that carry the two-pixel line (none by default).
    void setBevelSides(Qt::Edges sides);
    Qt::Edges BevelSides() const { return m_sides; }
    /// Keeps the panel's contents this many pixels away from every edge.
    void setInset(int pixels);
    int Inset() const { return m_inset; }
    /// The area inside the inset, where contents go.
    QRect insideRect() const;
    /// Draws a 1-pixel sunken line (button shadow on the top and left sides, button
    /// highlight on the bottom and right sides) @p margin pixels inside the edges, with the
    /// margin in the panel's colour. A negative margin draws no such line (the default).
    void setSunkenFrame(int margin);
    int SunkenFrame() const { return m_sunkenMargin; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBevelSides(QPainter &painter);
    void paintSunkenFrame(QPainter &painter);

    Qt::Edges m_sides;
    int m_inset = 0;
    int m_sunkenMargin = -1;
};

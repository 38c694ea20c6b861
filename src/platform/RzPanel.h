#pragma once

#include <QWidget>

/// A plain panel in the button-face colour that can draw an etched line along chosen
/// edges: a 1-pixel button-highlight line above a 1-pixel button-shadow line.
class TRzPanel : public QWidget
{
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Edges m_sides;
    int m_inset = 0;
};

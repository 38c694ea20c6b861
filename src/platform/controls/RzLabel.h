// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

/// A fixed-size label that draws its text with a raised, recessed or shadow look over
/// the background of whatever holds it. A disabled label draws its text in grey.
class TRzLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ Caption WRITE setCaption)
    Q_PROPERTY(Qt::Alignment alignment READ Alignment WRITE setAlignment)
public:
    enum TTextStyle { tsNone, tsRaised, tsRecessed, tsShadow };

    explicit TRzLabel(QWidget *parent);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    /// Where the text sits in the label (default: left and top).
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    TTextStyle TextStyle() const { return m_style; }
    void setTextStyle(TTextStyle style);
    /// How far the shadow style's copy lies right of and below the text (default 2).
    int ShadowDepth() const { return m_shadowDepth; }
    void setShadowDepth(int pixels);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    TTextStyle m_style = tsNone;
    int m_shadowDepth = 2;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

/// A flat-faced command button with a small picture left of its caption. It never takes
/// the keyboard focus; its underlined letter works with Alt.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent);

    /// Sets the picture from resources/icons/@p name.svg (and its -disabled twin).
    void setGlyph(const QString &name, int size);
};

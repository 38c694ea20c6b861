// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

class QWidget;

/// What is wrong with the place of the widget named @p object in @p window: missing, held
/// by another widget than the one named @p parent, or elsewhere than @p rect in it. Empty
/// when it sits where it should.
QString misplacement(
    QWidget *window, const QString &object, const QString &parent, const QRect &rect);

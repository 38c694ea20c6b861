// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

/// The program's own pictures, drawn as SVG in resources/icons and rendered crisply at
/// the screen's pixel density.
class Pictures {
public:
    /// Renders resources/icons/@p name.svg at @p size logical pixels.
    static QPixmap pixmap(const QString &name, QSize size);
    /// An icon of @p name whose disabled state is @p name-disabled.svg when that exists;
    /// rendered once, then the same icon for every caller. Only on the GUI thread.
    static QIcon icon(const QString &name, QSize size);
};

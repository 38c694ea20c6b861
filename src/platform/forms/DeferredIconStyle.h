// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

/// The application's own style, unchanged but for the icons of the tool bars' and menu
/// bar's extension button: these are read from their files when first drawn rather than
/// when a menu bar is made. Reading them loads every image-format plugin, which would
/// otherwise delay the main window's first frame for a button it never shows.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    /// Wraps the style Qt would choose by default.
    DeferredIconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
};

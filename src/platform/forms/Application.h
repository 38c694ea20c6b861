// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <exception>

class QWidget;

/// The program-wide pieces of the desktop application: its title, its main window and
/// the error box that reports an exception which left an event handler.
class TApplication {
public:
    static QString Title();
    static void setTitle(const QString &title);

    static QWidget *MainForm();
    static void setMainForm(QWidget *form);

    /// The error box: title is the application title, text the message and a full stop.
    static void ShowException(const std::exception &error);
    static void ShowException(const QString &message);

    /// The font every window is laid out for: Arial (or its metric twin Liberation Sans),
    /// regular, @p pixelSize pixels high at a scale of 1; Qt's high-DPI scaling enlarges it
    /// with the rest of the layout.
    static QFont windowFont(int pixelSize = 13);

    /// Sets the fonts and looks every window of the program shares. Call once after
    /// the QApplication exists.
    static void initializeLook();
};

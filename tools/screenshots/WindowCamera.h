// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>

#include <functional>

class QWidget;

/// Saves pictures of the program's windows as PNG files in one folder.
class WindowCamera {
public:
    explicit WindowCamera(const QString &folder);

    /// Saves @p window, as it is drawn now, as @p name.png.
    bool shoot(QWidget *window, const QString &name);
    /// Runs @p open, which is expected to show a modal window; saves that window as
    /// @p name.png once it is up and closes it with its close box. False when no modal
    /// window opened.
    bool shootModal(const QString &name, const std::function<void()> &open);

    /// Handles events until @p done holds or @p timeoutMs have passed.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs);

private:
    QDir m_folder;
};

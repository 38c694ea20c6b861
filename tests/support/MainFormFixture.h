// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/TestEnvironment.h"

#include <QObject>
#include <QString>

#include <memory>

class TMainForm;

/// Base of the test classes that drive the main window. Each case gets its own
/// environment (m_env) and a main window (m_form) opened with the environment's scratch
/// folder as the current one, since the program lists the folder it starts in.
///
/// In init(): createEnvironment(), the files the window is to list, openMainForm() and,
/// where the case needs it on screen, showMainForm(). In cleanup(): tearDown().
class MainFormFixture : public QObject {
    Q_OBJECT
protected:
    MainFormFixture();
    ~MainFormFixture() override;

    /// A fresh environment for the case; the main window is not open yet.
    void createEnvironment();
    /// Makes the scratch folder current and opens the main window there, as the
    /// application's main form.
    void openMainForm();
    /// Shows the main window; false when it never reaches the screen.
    bool showMainForm();
    /// Runs a command the way the user does: clicks the button named @p name, or else
    /// triggers the menu item of that name.
    void runCommand(const QString &name);
    /// Closes the main window, then removes the environment, whatever rights a case took
    /// away from its scratch folder.
    void tearDown();

    /// Fills the scratch folder with @p count short WAV files fileName(0), fileName(1), …,
    /// lists them and selects @p selected with @p top at the top of the file list.
    void showFiles(int count, int selected = -1, int top = 0);
    /// Whether the player is closed, its timer stopped and the progress bar back at 0.
    bool playbackHalted() const;
    /// Runs the window's handler for every player notice delivered so far: it is queued
    /// behind the notice rather than called by it.
    void runNoticeHandler() const;
    /// @p name in the scratch folder.
    QString path(const QString &name) const;
    /// The names showFiles() gives: "f00.wav", "f01.wav", …
    static QString fileName(int index);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TMainForm> m_form;
};

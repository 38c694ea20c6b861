// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/ModalResult.h"

#include <QDialog>

class QAbstractButton;

/// A window shown modally by the command that needs it. Enter presses its default button,
/// Escape its cancel button (nothing when it has none), and the close box ends it with
/// Cancel. Laid out in pixels for Arial 13 px; the desktop's scale factor (Qt's high-DPI
/// scaling) enlarges the whole layout evenly.
class TForm : public QDialog {
    Q_OBJECT
public:
    enum TFormBorderStyle { bsDialog, bsSizeable };

    explicit TForm(QWidget *owner, TFormBorderStyle border = bsDialog);

    /// Shows the window centred on the screen, waits until it closes and returns its result.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    /// Records the result; the window closes once the event that set it has been handled.
    void setModalResult(int result) { m_modalResult = result; }
    /// Closes the window with the recorded result, when there is one.
    void closeIfResultSet();

    /// Sets the size of the area inside the frame; a dialog border also fixes it.
    void setClientSize(int width, int height);
    /// The button Escape presses (none: Escape does nothing).
    void setCancelButton(QAbstractButton *button) { m_cancelButton = button; }

protected:
    /// Runs each time the window is shown, before it is drawn.
    virtual void FormShow() { }

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;
    void done(int result) override;

private:
    void centerOnScreen();

    TFormBorderStyle m_border;
    int m_modalResult = mrNone;
    QAbstractButton *m_cancelButton = nullptr;
};

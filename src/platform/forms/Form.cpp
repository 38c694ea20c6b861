// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Form.h"

#include "platform/forms/Application.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FixedSizeStates.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScreen>

// Runs a dialog from its showing to its result. ShowModal() clears the old result and blocks in
// exec(); a result set meanwhile reaches done() through closeIfResultSet(), the close box through
// reject(). Since done() stores what it is given, ModalResult() then agrees with what exec()
// returned.
TForm::TForm(QWidget *owner, TFormBorderStyle border)
    : QDialog(owner)
    , m_border(border)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (border == bsSizeable)
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    else
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
    setSizeGripEnabled(false);
    setFont(TApplication::windowFont());
    FixedSizeStates::watch(this);
}

int TForm::ShowModal()
{
    m_modalResult = mrNone;
    centerOnScreen();
    return exec();
}

void TForm::closeIfResultSet()
{
    if (m_modalResult != mrNone)
        done(m_modalResult);
}

void TForm::setClientSize(int width, int height)
{
    if (m_border == bsDialog)
        setFixedSize(width, height);
    else
        resize(width, height);
}

void TForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, as when a minimized window is restored, and
    // must not run FormShow() again.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
    QDialog::showEvent(event);
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_cancelButton && m_cancelButton->isEnabled())
            m_cancelButton->click();
        // Returning even without an enabled cancel button keeps QDialog from closing the window on
        // Escape.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm::reject()
{
    // Only the close box comes here, since Escape is handled above.
    done(mrCancel);
}

void TForm::done(int result)
{
    m_modalResult = result;
    QDialog::done(result);
}

void TForm::centerOnScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // A form 600 wide on a screen 1920 wide at x 0 goes to x 660; one wider than that screen
    // starts at 0.
    move(qMax(0, area.x() + (area.width() - width()) / 2),
        qMax(0, area.y() + (area.height() - height()) / 2));
}

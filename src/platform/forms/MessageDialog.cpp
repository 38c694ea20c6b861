// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/MessageDialog.h"

#include "platform/forms/Application.h"
#include "platform/forms/MessageForm.h"

#include <QApplication>
#include <QScreen>

// Shows a message modally over the given parent, else the active modal window, else the main form,
// and returns the result of exec() once it closes.
int MessageDlg(const QString &text, TMsgDlgType type, QWidget *parent)
{
    if (!parent)
        parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                   : TApplication::MainForm();
    TMessageForm form(text, type, parent);
    // Sized before it is centred, since the position is worked out from its width and height.
    form.adjustSize();
    if (const QScreen *screen = form.screen()) {
        const QRect area = screen->geometry();
        form.move(qMax(0, area.x() + (area.width() - form.width()) / 2),
            qMax(0, area.y() + (area.height() - form.height()) / 2));
    }
    return form.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/MessageDialog.h"

#include <QDialog>

class QPushButton;

/// The window behind MessageDlg: the kind's icon at the left, the text wrapped to at most
/// half the screen's width, the buttons centred in one row below.
class TMessageForm : public QDialog {
    Q_OBJECT
public:
    TMessageForm(const QString &text, TMsgDlgType type, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QPushButton *addButton(const QString &caption, int result);

    QPushButton *m_cancelButton = nullptr;
};

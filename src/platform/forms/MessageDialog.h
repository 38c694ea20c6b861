// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/ModalResult.h"

#include <QString>

class QWidget;

/// The kinds of message dialog the program shows.
enum TMsgDlgType { mtInformation, mtError, mtConfirmation };

/// Shows a modal message dialog centred on the screen and returns its result: OK = 1 for
/// information and error, Yes = 6 or No = 7 for a confirmation, Cancel = 2 for the close box.
int MessageDlg(const QString &text, TMsgDlgType type, QWidget *parent = nullptr);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class TBitBtn;
class TRzPanel;

/// The Rename dialog: the file's name in "Rename" (shown only) and in "To", where the
/// user types the new one.
class TRenameForm : public TForm {
    Q_OBJECT
public:
    explicit TRenameForm(QWidget *owner);

    QLineEdit *FromName = nullptr; // the file's present name, shown only
    QLabel *Label1 = nullptr; // "Rename"
    QLabel *Label2 = nullptr; // "To"
    TRzPanel *RzPanel1 = nullptr; // the strip holding OK and Cancel
    TBitBtn *BitBtn1 = nullptr; // OK
    TBitBtn *BitBtn2 = nullptr; // Cancel
    QLineEdit *ToName = nullptr; // the new name, as the user types it

protected:
    /// Puts the focus into "To" with its whole text selected, so typing replaces the name.
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;
};

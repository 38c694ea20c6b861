#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class TBitBtn;
class TRzPanel;

/// The Rename dialog: the file's name in "Rename" (shown only) and in "To", where the
/// user types the new one.
class TRenameForm : public TForm
{
    Q_OBJECT
public:
    explicit TRenameForm(QWidget *owner);

    QLineEdit *FromName = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    TRzPanel *RzPanel1 = nullptr;
    TBitBtn *BitBtn1 = nullptr;
    TBitBtn *BitBtn2 = nullptr;
    QLineEdit *ToName = nullptr;

protected:
    /// Puts the focus into "To" with its whole text selected, so typing replaces the name.
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;
};

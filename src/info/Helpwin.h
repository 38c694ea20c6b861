#pragma once

#include "platform/forms/Form.h"

class QLabel;
class TBitBtn;
class TRzLabel;
class TRzPanel;

/// The Help window: five lines on how the program is used, closed by OK or Enter.
class TfrmHelpForm : public TForm
{
    Q_OBJECT
public:
    /// Lays the window out, hidden; @p owner is the window it belongs to.
    explicit TfrmHelpForm(QWidget *owner);

    TRzPanel *RzPanel1;
    TBitBtn *BitBtn1;
    TRzPanel *RzPanel2;
    TRzPanel *RzPanel3;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    TRzLabel *RzLabel1;
    QLabel *Label6;
    QLabel *Label7;
};

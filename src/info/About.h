#pragma once

#include "platform/forms/Form.h"

class QLabel;
class TBevel;
class TBitBtn;
class TRzLabel;
class TRzPanel;

/// The About box: the program's name, icon and version, closed by OK or Enter.
class TAboutForm : public TForm
{
    Q_OBJECT
public:
    /// Lays the window out, hidden; @p owner is the window it belongs to.
    explicit TAboutForm(QWidget *owner);

    TRzPanel *RzPanel1;
    TBitBtn *BitBtn1;
    QLabel *Image1;
    TRzLabel *RzLabel1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    TBevel *Bevel1;
    QLabel *Label5;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Form.h"

class QLabel;
class TBevel;
class TBitBtn;
class TRzLabel;
class TRzPanel;

/// The About box: the program's name, icon and version, closed by OK or Enter.
class TAboutForm : public TForm {
    Q_OBJECT
public:
    /// Lays the window out, hidden; @p owner is the window it belongs to.
    explicit TAboutForm(QWidget *owner);

    TRzPanel *RzPanel1; // the strip holding OK
    TBitBtn *BitBtn1; // OK
    QLabel *Image1; // the program's icon
    TRzLabel *RzLabel1; // the program's name, recessed
    QLabel *Label1; // the authors line
    QLabel *Label2; // the version
    QLabel *Label3; // the contact line
    QLabel *Label4; // the updates line
    TBevel *Bevel1; // the etched line above the closing text
    QLabel *Label5; // the space below the line, left empty
};

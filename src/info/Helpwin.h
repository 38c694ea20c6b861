// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Form.h"

class QLabel;
class TBitBtn;
class TRzLabel;
class TRzPanel;

/// The Help window: five lines on how the program is used, closed by OK or Enter.
class TfrmHelpForm : public TForm {
    Q_OBJECT
public:
    /// Lays the window out, hidden; @p owner is the window it belongs to.
    explicit TfrmHelpForm(QWidget *owner);

    TRzPanel *RzPanel1; // the strip holding OK
    TBitBtn *BitBtn1; // OK
    TRzPanel *RzPanel2; // the sunken frame around the text
    TRzPanel *RzPanel3; // the white page inside the frame
    QLabel *Label1; // the first hint: a click plays once
    QLabel *Label2; // the second hint: a right click loops
    QLabel *Label3; // the third hint: a double click opens the editor
    QLabel *Label4; // the fourth hint: where the editor is named
    QLabel *Label5; // the last hint
    TRzLabel *RzLabel1; // "Enjoy!", shadowed
    QLabel *Label6; // the authors line
    QLabel *Label7; // the updates line
};

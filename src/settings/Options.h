// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class TBitBtn;
class TOpenDialog;
class TRzPanel;
class TSpeedButton;

/// The Options dialog: the user types or browses for the external WAV editor, and OK
/// stores the path in the settings file.
class TfrmOptions : public TForm {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget *owner);

    QLineEdit *EditorPath; // the editor program's path
    QLabel *Label1; // "WAV Editor Program - Double-click to activate."
    TSpeedButton *sbBrowse; // opens the file dialog to pick the editor
    TRzPanel *RzPanel1; // the strip holding OK and Cancel
    TBitBtn *BitBtn1; // OK: stores the path
    TBitBtn *BitBtn2; // Cancel
    TOpenDialog *OpenDialog1; // the file dialog sbBrowse opens

    /// Fills the edit box from the settings file as the dialog opens, and says so when the
    /// file is there but cannot be read.
    void FormShow() override;
    /// Stores the edit box's text, unaltered, as the editor path when it differs from what
    /// the dialog was opened with.
    void BitBtn1Click(QObject *Sender);
    /// Lets the user pick the editor program with the open-file dialog.
    void sbBrowseClick(QObject *Sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createButtonStrip();

    QString m_shownEditor; // the editor path as read when the dialog opened
};

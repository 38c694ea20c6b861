// SPDX-License-Identifier: GPL-3.0-or-later
// The Move dialog's class, TMoveForm, lives in this file named after Copy: Move and Copy
// ask for their destination with one and the same form, so one file holds it for both.
#pragma once

#include "platform/files/PathKind.h"
#include "platform/forms/Form.h"

class QLabel;
class TBitBtn;
class TDirectoryListBox;
class TDriveComboBox;
class TRzPanel;

/// The location dialog of Move and Copy: the folder opened in its folder list, not one
/// only highlighted there, is the destination. It opens on the current folder. The
/// destination never changes by itself: when the folder chosen has gone (its volume
/// unmounted), OK says so and the dialog stays open for another choice, so an mrOk result
/// always names the folder the user chose, as it stood a moment ago.
class TMoveForm : public TForm {
    Q_OBJECT
public:
    explicit TMoveForm(QWidget *owner);

    /// Whether the folder open in the list is still the one the user opened there.
    bool destinationIsThere() const;

    TDirectoryListBox *DirectoryListBox1 = nullptr; // the folders; the open one is the target
    TRzPanel *RzPanel1 = nullptr; // the strip holding OK and Cancel
    TBitBtn *BitBtn1 = nullptr; // OK
    TDriveComboBox *DriveComboBox1 = nullptr; // the volume selector
    QLabel *Label1 = nullptr; // "Select Location"
    TBitBtn *BitBtn2 = nullptr; // Cancel

private:
    void BitBtn1Click();

    PathKind m_chosen; // the folder open in the list when it was opened
};

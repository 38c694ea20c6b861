// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/Copyform.h"

#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/controls/RzPanel.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/MessageDialog.h"
#include "platform/names/NativeName.h"

#include <QLabel>

TMoveForm::TMoveForm(QWidget *owner)
    : TForm(owner, bsDialog)
{
    setObjectName(QStringLiteral("MoveForm"));
    setWindowTitle(QStringLiteral("Move"));
    setClientSize(185, 307);

    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(8, 32, 169, 193);

    RzPanel1 = new TRzPanel(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setBevelSides(Qt::TopEdge);
    RzPanel1->setGeometry(0, 262, 185, 45);

    BitBtn1 = new TBitBtn(RzPanel1, TBitBtn::bkOK);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(8, 8, 81, 33);

    DriveComboBox1 = new TDriveComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setAccessibleName(QStringLiteral("Volume"));
    DriveComboBox1->setGeometry(8, 232, 169, 22);

    Label1 = new QLabel(QStringLiteral("Select Location"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setGeometry(8, 8, 169, 16);
    // A screen reader names the folder list by the label above it.
    Label1->setBuddy(DirectoryListBox1);

    BitBtn2 = new TBitBtn(RzPanel1, TBitBtn::bkCancel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(96, 8, 81, 33);
    setCancelButton(BitBtn2);

    // The folder list, then the buttons' panel, then the volume selector.
    setTabOrder(DirectoryListBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, DriveComboBox1);

    // The main window keeps the current folder on the folder it lists, so the dialog
    // normally opens where the selected file lies.
    const QString current = FolderPath::current();
    DriveComboBox1->selectDriveOf(current);
    DirectoryListBox1->setDirectory(current);
    DriveComboBox1->setDirList(DirectoryListBox1);
    // The destination is the user's to choose: a volume that goes away leaves its folder
    // shown here, and OK then says so instead of using another folder.
    DriveComboBox1->setKeepsFolderWhenVolumeGoes(true);
    m_chosen = PathKind::of(DirectoryListBox1->Directory());
    connect(DirectoryListBox1, &TDirectoryListBox::Change, this,
        [this] { m_chosen = PathKind::of(DirectoryListBox1->Directory()); });
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
}

bool TMoveForm::destinationIsThere() const
{
    return PathKind::of(DirectoryListBox1->Directory()).isSameAs(m_chosen);
}

void TMoveForm::BitBtn1Click()
{
    if (destinationIsThere())
        return;
    // Another folder under the same name (the empty mount point of an unmounted volume) is
    // not the one chosen either.
    setModalResult(mrNone);
    const bool copying = windowTitle() == QStringLiteral("Copy");
    MessageDlg(QStringLiteral("%1 is no longer there; nothing was %2.")
                   .arg(NativeName::forDisplay(DirectoryListBox1->Directory()),
                       copying ? QStringLiteral("copied") : QStringLiteral("moved")),
        mtError, this);
}

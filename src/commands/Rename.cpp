// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/Rename.h"

#include "platform/controls/RzPanel.h"
#include "platform/forms/BitBtn.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Builds the dialog that asks for a file's new name and keeps its button strip at the bottom while
// the window is resized. Two helpers make the labels and boxes, which belong to their Qt parent.
// The caller fills both boxes before showing the form and reads the typed text after an OK result;
// nothing here checks that text or touches the file.
constexpr int kPanelHeight = 46;

QLabel *fixedLabel(QWidget *parent, const char *name, const QString &caption, QRect rect)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setGeometry(rect);
    return label;
}

QLineEdit *nameBox(QWidget *parent, const char *name, QRect rect)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(rect);
    return box;
}

} // namespace

TRenameForm::TRenameForm(QWidget *owner)
    : TForm(owner, bsSizeable)
{
    setObjectName(QStringLiteral("RenameForm"));
    setWindowTitle(QStringLiteral("Rename"));
    FromName = nameBox(this, "FromName", QRect(73, 8, 120, 24));
    Label1 = fixedLabel(this, "Label1", QStringLiteral("Rename"), QRect(9, 8, 57, 16));
    Label2 = fixedLabel(this, "Label2", QStringLiteral("To"), QRect(9, 40, 54, 16));

    RzPanel1 = new TRzPanel(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setBevelSides(Qt::TopEdge);
    // The top, 77, is the client height 123 less the panel's 46, the same place resizeEvent
    // computes.
    RzPanel1->setGeometry(0, 77, 217, kPanelHeight);

    BitBtn1 = new TBitBtn(RzPanel1, TBitBtn::bkOK);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(16, 8, 89, 33);
    BitBtn2 = new TBitBtn(RzPanel1, TBitBtn::bkCancel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(112, 8, 89, 33);
    setCancelButton(BitBtn2);

    ToName = nameBox(this, "ToName", QRect(72, 40, 121, 24));
    // A screen reader names each box by the label beside it.
    Label1->setBuddy(FromName);
    // Has to wait until here, since ToName is null until its box is made.
    Label2->setBuddy(ToName);

    // "Rename", then the buttons' panel, then "To".
    setTabOrder(FromName, BitBtn1);
    // Each call puts its second widget right after its first, so the chain is built in this order.
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, ToName);

    // An outer size of 225 x 150 with the usual sizeable frame.
    setClientSize(217, 123);
}

// Focus set here overrides the tab order, which would begin at FromName.
void TRenameForm::FormShow()
{
    ToName->setFocus(Qt::OtherFocusReason);
    ToName->selectAll();
}

void TRenameForm::resizeEvent(QResizeEvent *event)
{
    // The button panel keeps to the bottom edge and the full width.
    if (RzPanel1)
        RzPanel1->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    TForm::resizeEvent(event);
}

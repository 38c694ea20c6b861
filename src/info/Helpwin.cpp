// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/Helpwin.h"

#include "info/InfoWindowLook.h"
#include "platform/controls/RzLabel.h"
#include "platform/controls/RzPanel.h"
#include "platform/forms/Application.h"
#include "platform/forms/BitBtn.h"

#include <QLabel>

// Builds the Help window from fixed pixel positions, with no layout: a strip with the OK button
// below a sunken frame, and a white page inside that frame holding all the text. Each child is
// given a parent, which in Qt deletes it, so the pointers kept here need no delete.
TfrmHelpForm::TfrmHelpForm(QWidget *owner)
    : TForm(owner)
{
    setObjectName(QStringLiteral("frmHelpForm"));
    setWindowTitle(QStringLiteral("Tunewren Help"));
    applyInfoWindowLook(this);
    setClientSize(427, 279);

    RzPanel1 = new TRzPanel(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    // The strip begins where the frame ends: 230 + 49 gives the 279 of the client height, so these
    // numbers change together.
    RzPanel1->setGeometry(0, 230, 427, 49);
    RzPanel1->setBevelSides(Qt::TopEdge);

    BitBtn1 = new TBitBtn(RzPanel1, TBitBtn::bkOK);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Centred in the strip: (427 - 89) / 2 = 169 across, and 8 + 33 + 8 = 49 down.
    BitBtn1->setGeometry(169, 8, 89, 33);

    RzPanel2 = new TRzPanel(this);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setGeometry(0, 0, 427, 230);
    RzPanel2->setSunkenFrame(4);
    RzPanel2->setInset(5);

    RzPanel3 = new TRzPanel(RzPanel2);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    // Taken once, after the frame and inset are set; changing them later would not move the page.
    RzPanel3->setGeometry(RzPanel2->insideRect());
    QPalette paper = RzPanel3->palette();
    paper.setColor(QPalette::Window, Qt::white);
    RzPanel3->setPalette(paper);

    // The hints start 24 pixels apart. Their size is fixed and they do not wrap, so a longer text
    // would be cut off.
    Label1 = placeLabel(RzPanel3, "Label1", { 16, 16, 385, 17 },
        QStringLiteral("* Click on WAV file in the listbox to play the file once."), Qt::AlignLeft);
    Label2 = placeLabel(RzPanel3, "Label2", { 16, 40, 385, 16 },
        QStringLiteral("* Right click on a WAV file to play it continuously."), Qt::AlignLeft);
    Label3 = placeLabel(RzPanel3, "Label3", { 16, 64, 377, 16 },
        QStringLiteral("* Double click on a WAV file to activate the editor."), Qt::AlignLeft);
    Label4 = placeLabel(RzPanel3, "Label4", { 16, 88, 377, 16 },
        QStringLiteral("* Specify an editor by selecting \"File|Options...\" from the menu."),
        Qt::AlignLeft);
    Label5 = placeLabel(RzPanel3, "Label5", { 16, 112, 385, 16 },
        QStringLiteral("* Everything else is self-explanatory! :-)"), Qt::AlignLeft);

    RzLabel1 = new TRzLabel(RzPanel3);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    // Shares its centre with the two labels below: 148 + 121 / 2, 72 + 273 / 2 and 28 + 361 / 2
    // are all 208.5.
    RzLabel1->setGeometry(148, 152, 121, 24);
    RzLabel1->setCaption(QStringLiteral("Enjoy!"));
    RzLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    RzLabel1->setFont(TApplication::windowFont(19));
    RzLabel1->setTextStyle(TRzLabel::tsShadow);
    RzLabel1->setShadowDepth(2);

    Label6 = placeLabel(RzPanel3, "Label6", { 72, 176, 273, 16 },
        QStringLiteral("Contact the Tunewren developers on GitHub"), Qt::AlignHCenter);
    Label7 = placeLabel(RzPanel3, "Label7", { 28, 192, 361, 16 },
        QStringLiteral("Updates: https://github.com/tunewren/tunewren"), Qt::AlignHCenter);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/About.h"

#include "info/InfoWindowLook.h"
#include "info/ProgramVersion.h"
#include "platform/controls/Bevel.h"
#include "platform/controls/RzLabel.h"
#include "platform/controls/RzPanel.h"
#include "platform/forms/Application.h"
#include "platform/forms/BitBtn.h"
#include "platform/pictures/Pictures.h"

#include <QLabel>

// Lays out the whole About window once, at fixed pixel positions. The shared look is applied to
// the window first; the two labels that need larger type then set fonts of their own, which win
// over it. No resize handler follows, so a change of client size means adjusting the positions by
// hand.
TAboutForm::TAboutForm(QWidget *owner)
    : TForm(owner)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Tunewren"));
    applyInfoWindowLook(this);
    setClientSize(260, 264);

    RzPanel1 = new TRzPanel(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    // Ends flush with the window's bottom edge: 221 + 43 = 264, the client height.
    RzPanel1->setGeometry(0, 221, 260, 43);
    RzPanel1->setBevelSides(Qt::TopEdge);

    BitBtn1 = new TBitBtn(RzPanel1, TBitBtn::bkOK);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Relative to the panel, not the window: the button's top lies at 221 + 5 = 226 in the form.
    BitBtn1->setGeometry(85, 5, 89, 33);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(13, 8, 32, 32);
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(Pictures::pixmap(QStringLiteral("tunewren"), QSize(32, 32)));

    RzLabel1 = new TRzLabel(this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel1->setGeometry(53, 8, 193, 33);
    RzLabel1->setCaption(QStringLiteral("Tunewren"));
    RzLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    RzLabel1->setFont(TApplication::windowFont(29));
    RzLabel1->setTextStyle(TRzLabel::tsRecessed);

    // The centred lines share the window's middle, x = 130, to within a pixel: here 65 + 130 / 2.
    // Widening one means moving its left edge by half as much.
    Label1 = placeLabel(
        this, "Label1", { 65, 80, 130, 22 }, QStringLiteral("By its authors"), Qt::AlignHCenter);
    Label1->setFont(TApplication::windowFont(19));
    Label2 = placeLabel(this, "Label2", { 73, 48, 113, 16 },
        QStringLiteral("Version ") + QLatin1String(ProgramVersion::kText), Qt::AlignHCenter);
    Label3 = placeLabel(this, "Label3", { 33, 104, 194, 16 },
        QStringLiteral("Report problems on GitHub:"), Qt::AlignHCenter);
    Label4 = placeLabel(this, "Label4", { 5, 120, 249, 16 },
        QStringLiteral("https://github.com/tunewren/tunewren"), Qt::AlignHCenter);

    Bevel1 = new TBevel(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(22, 144, 217, 9);

    // Starts empty; any text given later wraps at 204 pixels and has 49 pixels of height, ending
    // at 209, above the panel at 221.
    Label5 = placeLabel(this, "Label5", { 28, 160, 204, 49 }, QString(), Qt::AlignLeft);
    Label5->setWordWrap(true);
}

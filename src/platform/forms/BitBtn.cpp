// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/BitBtn.h"

#include "platform/forms/EventGuard.h"
#include "platform/forms/Form.h"
#include "platform/pictures/Pictures.h"

#include <QPointer>

// Sets up a button by kind and turns its click into a result on the enclosing TForm. The result is
// recorded before OnClick runs, so the handler can still replace it or set mrNone to keep the
// window open.
TBitBtn::TBitBtn(QWidget *parent, TBitBtnKind kind)
    : QPushButton(parent)
    , m_kind(kind)
{
    switch (kind) {
    case bkOK:
        setText(QStringLiteral("OK"));
        setIcon(Pictures::icon(QStringLiteral("ok"), QSize(16, 16)));
        m_modalResult = mrOk;
        setDefault(true);
        break;
    case bkCancel:
        setText(QStringLiteral("Cancel"));
        setIcon(Pictures::icon(QStringLiteral("cancel"), QSize(16, 16)));
        m_modalResult = mrCancel;
        break;
    case bkCustom:
        break;
    }
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TBitBtn::handleClick);
}

void TBitBtn::handleClick()
{
    // The handler may destroy the window; the guarded pointer then turns null and the closing step
    // is skipped.
    QPointer<TForm> form = qobject_cast<TForm *>(window());
    if (form && m_modalResult != mrNone)
        form->setModalResult(m_modalResult);
    if (OnClick)
        guarded(OnClick);
    if (form)
        form->closeIfResultSet();
}

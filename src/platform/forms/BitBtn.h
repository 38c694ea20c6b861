// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/ModalResult.h"

#include <QPushButton>

#include <functional>

/// A push button of a kind: OK (default button, result OK) or Cancel (result Cancel).
/// A click first records the result on its window, then runs OnClick, then closes the
/// window, so that the window closes even when the handler fails.
class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    enum TBitBtnKind { bkCustom, bkOK, bkCancel };

    explicit TBitBtn(QWidget *parent, TBitBtnKind kind = bkCustom);

    TBitBtnKind Kind() const { return m_kind; }
    int ModalResult() const { return m_modalResult; }

    /// The button's own click handler, run inside the error guard.
    std::function<void()> OnClick;

private:
    void handleClick();

    TBitBtnKind m_kind;
    int m_modalResult = mrNone;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/MessageForm.h"

#include "platform/forms/FixedSizeStates.h"
#include "platform/pictures/Pictures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

struct KindLook {
    QString caption;
    QString picture;
};

KindLook lookOf(TMsgDlgType type)
{
    switch (type) {
    case mtInformation:
        return { QStringLiteral("Information"), QStringLiteral("message-information") };
    case mtError:
        return { QStringLiteral("Error"), QStringLiteral("message-error") };
    case mtConfirmation:
        return { QStringLiteral("Confirm"), QStringLiteral("message-question") };
    }
    return {};
}

} // namespace

TMessageForm::TMessageForm(const QString &text, TMsgDlgType type, QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    const KindLook look = lookOf(type);
    setWindowTitle(look.caption);
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("MessageIcon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    // Our own drawing rather than the style's bitmap, which comes in one small size and
    // would blur when enlarged for the style's icon size or a scaled screen.
    icon->setPixmap(Pictures::pixmap(look.picture, QSize(iconSize, iconSize)));
    icon->setAlignment(Qt::AlignTop);
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("MessageText"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const int half = screen->geometry().width() / 2;
        const int natural = label->fontMetrics().horizontalAdvance(text) + 8;
        label->setFixedWidth(qMin(half, natural));
    }

    // Icon and text keep together at the left when the buttons below are wider.
    auto *row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(label);
    row->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *defaultButton = nullptr;
    if (type == mtConfirmation) {
        defaultButton = addButton(QStringLiteral("&Yes"), mrYes);
        m_cancelButton = addButton(QStringLiteral("&No"), mrNo);
    } else {
        defaultButton = addButton(QStringLiteral("OK"), mrOk);
        m_cancelButton = defaultButton;
    }
    for (QPushButton *button : findChildren<QPushButton *>())
        buttons->addWidget(button);
    buttons->addStretch();
    defaultButton->setDefault(true);
    defaultButton->setFocus();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FixedSizeStates::watch(this);
}

QPushButton *TMessageForm::addButton(const QString &caption, int result)
{
    auto *button = new QPushButton(caption, this);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_cancelButton->click();
        return;
    }
    // A button's underlined letter answers alone as well as with Alt (Qt's own mnemonic
    // needs the window active, which a freshly shown dialog may not be yet); Shift is
    // allowed since a capital letter is the same answer.
    if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier)) == Qt::NoModifier) {
        for (QPushButton *button : findChildren<QPushButton *>()) {
            if (QKeySequence::mnemonic(button->text()) == QKeySequence(Qt::ALT | event->key())) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void TMessageForm::reject()
{
    // Only the close box gets here: Escape presses the cancel button instead.
    done(mrCancel);
}

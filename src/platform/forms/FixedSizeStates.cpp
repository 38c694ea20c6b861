// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/FixedSizeStates.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kTakesGivenSize = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

void FixedSizeStates::watch(QWidget *window)
{
    new FixedSizeStates(window);
}

FixedSizeStates::FixedSizeStates(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    if (window->windowHandle())
        attach();
}

bool FixedSizeStates::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            attach();
            break;
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            fixAgainWhenNormal();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FixedSizeStates::attach()
{
    QWindow *handle = m_window->windowHandle();
    if (!handle || handle == m_handle)
        return;
    m_handle = handle;
    // QWindow announces a state the moment the program or its title bar asks for it, so
    // the limit is gone before the compositor's answer is applied.
    connect(handle, &QWindow::windowStateChanged, this,
        [this] { follow(m_handle ? m_handle->windowStates() : Qt::WindowNoState); });
    follow(handle->windowStates());
}

void FixedSizeStates::follow(Qt::WindowStates states)
{
    if (!(states & kTakesGivenSize) || !m_fixedSize.isEmpty())
        return;
    if (m_window->minimumSize() != m_window->maximumSize())
        return;
    m_fixedSize = m_window->minimumSize();
    // A layout that fixes the window's size would fix it again at its next activation.
    QLayout *layout = m_window->layout();
    m_layoutFixedSize = layout && layout->sizeConstraint() == QLayout::SetFixedSize;
    if (m_layoutFixedSize)
        layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void FixedSizeStates::fixAgainWhenNormal()
{
    if (m_fixedSize.isEmpty() || (m_window->windowState() & kTakesGivenSize))
        return;
    if (m_handle && (m_handle->windowStates() & kTakesGivenSize))
        return;
    // Until the compositor has brought the window back to its own size, a frame of the
    // designed size would contradict the state it still holds.
    if (m_window->size() != m_fixedSize)
        return;
    m_window->setFixedSize(m_fixedSize);
    if (m_layoutFixedSize && m_window->layout())
        m_window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_fixedSize = QSize();
}

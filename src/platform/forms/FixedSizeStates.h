// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;
class QWindow;

/// Lets a fixed-size window take the size the desktop gives it while it is maximized or
/// full screen, and fixes it again once it is back to normal. The designed layout stays
/// where it is; only the room around it grows.
///
/// Some Wayland compositors maximize any window on request, even one whose minimum and
/// maximum sizes are equal, and end the connection of a client whose surface then keeps
/// another size than the one configured. The limit is lifted as soon as the window asks
/// for that state, before the compositor's answer arrives, and set again only when the
/// window is back at its designed size, so that no frame ever contradicts the state.
class FixedSizeStates : public QObject {
    Q_OBJECT
public:
    /// Watches @p window, a top-level widget whose size has been fixed (setFixedSize).
    static void watch(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FixedSizeStates(QWidget *window);
    void attach();
    void follow(Qt::WindowStates states);
    void fixAgainWhenNormal();

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    QSize m_fixedSize;
    bool m_layoutFixedSize = false;
};

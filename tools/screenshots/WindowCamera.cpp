// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowCamera.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Long enough for a window's first paint and for lists that fill themselves after showing.
constexpr int kSettleMs = 400;

} // namespace

WindowCamera::WindowCamera(const QString &folder)
    : m_folder(folder)
{
    m_folder.mkpath(QStringLiteral("."));
}

bool WindowCamera::shoot(QWidget *window, const QString &name)
{
    const QString file = m_folder.filePath(name + QStringLiteral(".png"));
    // With a window manager running, the picture is taken from the screen so that it
    // shows the title bar with the window's caption too.
    const QRect frame = window->frameGeometry();
    const QPixmap picture = frame != window->geometry() && window->screen()
        ? window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        : window->grab();
    const bool saved = picture.save(file, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

bool WindowCamera::shootModal(const QString &name, const std::function<void()> &open)
{
    bool shot = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll.stop();
        QTimer::singleShot(kSettleMs, [&, modal] {
            if (!modal)
                return;
            shot = shoot(modal, name);
            modal->close();
        });
    });
    poll.start();
    open();
    poll.stop();
    if (!shot)
        std::printf("skipped %s: no window opened\n", qPrintable(name));
    return shot;
}

bool WindowCamera::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

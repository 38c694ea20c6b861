// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// Watches the whole application rather than the window: a window covered by its children
// may never be sent a paint event of its own.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget *window, std::function<void()> action)
        : QObject(window)
        , m_window(window)
        , m_action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_fired)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        m_fired = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // Two turns of the event loop later, the frame is painted and flushed to the screen
        // and what its painting queued has run before the action takes the processor.
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
                const auto action = std::move(m_action);
                deleteLater();
                action();
            });
        });
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_action;
    bool m_fired = false;
};

} // namespace

void afterFirstFrame(QWidget *window, std::function<void()> action)
{
    new FirstFrameWatch(window, std::move(action));
}

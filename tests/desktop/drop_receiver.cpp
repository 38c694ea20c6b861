// SPDX-License-Identifier: GPL-3.0-or-later
// Another program on the desktop, for the drag test: a window that takes one drop and
// prints what it carried, or that drags one path out and prints how the drop went.
//
//   drop_receiver take X Y           takes the first drop of a uri-list, prints it, exits
//   drop_receiver give X Y PATH      drags PATH (its bytes as given) once pressed and moved,
//                                    and stays to hand the data over
//
// Each line on stdout is a word and its value. Bytes are printed as hexadecimal, so the
// test compares exactly what travelled, also bytes that are not UTF-8. While it drags, it
// prints each answer a window gives to the drag ("status WINDOW accept|refuse"), which
// is what the pointer's drop cursor shows.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QByteArrayList>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <xcb/xcb.h>

namespace {

const QString kUriListType = QStringLiteral("text/uri-list");

void report(const char *word, const QByteArray &value)
{
    std::printf("%s %s\n", word, value.constData());
    std::fflush(stdout);
}

QByteArray actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    case Qt::IgnoreAction:
        return "none";
    default:
        return "other";
    }
}

QByteArray actionNames(Qt::DropActions actions)
{
    QByteArrayList names;
    for (const Qt::DropAction action : { Qt::CopyAction, Qt::MoveAction, Qt::LinkAction }) {
        if (actions & action)
            names.append(actionName(action));
    }
    return names.isEmpty() ? QByteArray("none") : names.join(',');
}

/// Takes one drop that carries a uri-list, as a file manager or an editor would.
class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!event->mimeData()->hasFormat(kUriListType))
            return;
        report("enter", actionName(event->proposedAction()));
        event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }

    void dropEvent(QDropEvent *event) override
    {
        report("possible", actionNames(event->possibleActions()));
        report("proposed", actionName(event->proposedAction()));
        report("uri-list", event->mimeData()->data(kUriListType).toHex());
        report("text", event->mimeData()->data(QStringLiteral("text/plain")).toHex());
        event->acceptProposedAction();
        // The source waits for the drop to finish before it hears how it went.
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
};

/// Reports the XdndStatus messages a drag's source receives: whether the window under the
/// pointer would take the drop. Qt only tells a source when the action changes, which a
/// refusal after a refusal does not.
class StatusWatch : public QAbstractNativeEventFilter {
public:
    StatusWatch()
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        const char name[] = "XdndStatus";
        const xcb_intern_atom_cookie_t cookie
            = xcb_intern_atom(m_connection, 0, std::strlen(name), name);
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr), &std::free);
        if (reply)
            m_status = reply->atom;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (m_status == XCB_ATOM_NONE || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->type != m_status || client->format != 32)
            return false;
        // data32[0] is the window that answers, bit 0 of data32[1] its acceptance.
        const bool accepted = client->data.data32[1] & 1;
        report("status",
            QByteArray::number(client->data.data32[0]) + (accepted ? " accept" : " refuse"));
        return false;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_atom_t m_status = XCB_ATOM_NONE;
};

/// Drags one path out once the button is pressed and moved, as a file manager does.
class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray path)
        : m_path(std::move(path))
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressedAt = event->position().toPoint();
        m_pressed = event->button() == Qt::LeftButton;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint moved = event->position().toPoint() - m_pressedAt;
        if (!m_pressed || moved.manhattanLength() < QApplication::startDragDistance())
            return;
        m_pressed = false;
        auto *data = new QMimeData;
        data->setData(kUriListType, "file://" + m_path.toPercentEncoding("/") + "\r\n");
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        report("dragging", m_path.toHex());
        const Qt::DropAction result
            = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        report("result", actionName(result));
        // Qt's exec ends at the drop, before the other program has asked for the data:
        // the window stays until the test ends it, as a file manager stays open.
    }

private:
    QByteArray m_path;
    QPoint m_pressedAt;
    bool m_pressed = false;
};

int usage()
{
    std::fputs("usage: drop_receiver take X Y | drop_receiver give X Y PATH\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return usage();
    const QByteArray mode = argv[1];
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    if (!(mode == "take" && argc == 4) && !(mode == "give" && argc == 5))
        return usage();
    // The path is taken before Qt sees the arguments, as bytes, never through a QString.
    const QByteArray path = mode == "give" ? QByteArray(argv[4]) : QByteArray();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    QWidget *window = nullptr;
    StatusWatch statusWatch;
    if (mode == "take") {
        window = new DropTarget;
    } else {
        window = new DragSource(path);
        app.installNativeEventFilter(&statusWatch);
    }
    window->setWindowTitle(
        mode == "take" ? QStringLiteral("Drop receiver") : QStringLiteral("Drag source"));
    window->setGeometry(x, y, 300, 300);
    window->show();
    const int result = app.exec();
    delete window;
    return result;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of Tunewren's start-up: the barest Qt Widgets window of the same size, shown
// and left to the event loop. bench/run_startup.sh times both to their first frame.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(398, 342);
    window.show();
    return app.exec();
}

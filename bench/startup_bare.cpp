// SPDX-License-Identifier: GPL-3.0-or-later
// The peers of Tunewren's start-up: the barest Qt Widgets window of the same size, shown
// and left to the event loop, and with --text the same window holding one push button
// with a word on it: the least a window with any text pays for fonts. bench/run_startup.sh
// times them and Tunewren to their first frame.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(398, 342);
    if (withText)
        (new QPushButton(QStringLiteral("Play"), &window))->move(8, 8);
    window.show();
    return app.exec();
}

#include "app/MainForm.h"
#include "platform/Application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TApplication::initializeLook();
    TApplication::setTitle(QStringLiteral("Tunewren"));

    TMainForm mainForm;
    TApplication::setMainForm(&mainForm);
    mainForm.show();
    return app.exec();
}

#include "app/mainform/MainForm.h"
#include "platform/forms/Application.h"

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

// The Help menu of the main window.
#include "app/MainForm.h"

void TMainForm::Index1Click(QObject *)
{
}

void TMainForm::About1Click(QObject *)
{
}

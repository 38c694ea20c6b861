// The main window's use of the settings file and of the external editor.
#include "app/MainForm.h"

void TMainForm::FormShow(QObject *)
{
}

void TMainForm::Options1Click(QObject *)
{
}

void TMainForm::FileListBox1DblClick(QObject *)
{
}

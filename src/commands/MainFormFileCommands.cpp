// The file commands of the main window: delete, rename, move and copy.
#include "app/MainForm.h"

void TMainForm::SBDeleteClick(QObject *)
{
}

void TMainForm::SBRenameClick(QObject *)
{
}

void TMainForm::SBMoveClick(QObject *)
{
}

void TMainForm::SBCopyClick(QObject *)
{
}

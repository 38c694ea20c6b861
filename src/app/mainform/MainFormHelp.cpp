// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu of the main window.
#include "app/mainform/MainForm.h"
#include "info/About.h"
#include "info/Helpwin.h"

// Each window lives on the stack, so it is destroyed when its modal loop ends, also when
// an exception leaves that loop. Playback is left alone: its timer and the player's
// notices go on being handled by the window's own modal loop.

void TMainForm::Index1Click(QObject *)
{
    TfrmHelpForm frmHelpForm(this);
    frmHelpForm.ShowModal();
}

void TMainForm::About1Click(QObject *)
{
    TAboutForm AboutForm(this);
    AboutForm.ShowModal();
}

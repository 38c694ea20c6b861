// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's use of the settings file and of the external editor.
#include "app/mainform/MainForm.h"

#include "app/WaveformFeed.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"
#include "platform/ini/IniFile.h"
#include "platform/launch/RzLauncher.h"
#include "settings/EditorFolder.h"
#include "settings/Options.h"
#include "settings/SettingsNames.h"

#include <QTimer>

void TMainForm::FormShow(QObject *)
{
    const TIniFile IniFile(SettingsNames::kFileName);
    EditorProgram
        = IniFile.ReadString(SettingsNames::kSection, SettingsNames::kEditorKey, QString());
    readLevel(IniFile);
    // Otherwise the user would only wonder why the editor set there does not start. Posted,
    // so that the window is on the screen behind the message.
    if (IniFile.IsOversized()) {
        const QString message = IniFile.ReadProblemMessage();
        QTimer::singleShot(0, this, [message] { TApplication::ShowException(message); });
    }
}

void TMainForm::Options1Click(QObject *)
{
    {
        TfrmOptions frmOptions(this);
        frmOptions.ShowModal();
    }
    // Reloaded whichever button closed the dialog: a hand-edited Loop key takes effect here.
    const TIniFile IniFile(SettingsNames::kFileName);
    LoopMode = IniFile.ReadBool(SettingsNames::kSection, SettingsNames::kLoopKey, false);
    MediaPlayer1->setLooping(LoopMode); // a file looping now ends after its current pass
    EditorProgram
        = IniFile.ReadString(SettingsNames::kSection, SettingsNames::kEditorKey, QString());
}

void TMainForm::FileListBox1DblClick(QObject *)
{
    if (EditorProgram.isEmpty())
        return;
    // The editor must find the file free: a playing file is stopped and let go first, and
    // one still opening on a slow disk is given up, or it would start playing beside it.
    const int mode = MediaPlayer1->Mode();
    if (mode == mpPlaying || mode == mpOpen) {
        if (mode == mpPlaying)
            MediaPlayer1->Stop();
        Timer1->setEnabled(false);
        ProgressBar1->setPercent(0);
        m_waveform->playEnded();
        MediaPlayer1->Close();
    }
    Launcher->ProgramName = EditorProgram;
    Launcher->StartDir = editorFolder(EditorProgram);
    Launcher->Parameters = FileListBox1->FileName();
    Launcher->Launch();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands/ChosenFile.h"
#include "platform/files/TrashedFile.h"

#include <QMainWindow>
#include <QString>

#include <optional>

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QTimer;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TIniFile;
class TMediaPlayer;
class TRzLauncher;
class TRzPanel;
class TRzProgressBar;
class TSpeedButton;
class TTimer;
class WaveformFeed;

/// The one main window: button strip, folder and volume selectors on the left, the WAV
/// files of the current folder on the right, the progress bar at the bottom.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The window's components, named as the rest of the program refers to them.
    QMenuBar *MainMenu1; // the menu bar: File and Help
    QMenu *File1; // the File menu
    QMenu *Help1; // the Help menu
    QAction *Exit1; // File > Exit (F10)
    QAction *About1; // Help > About...
    TRzPanel *RzPanel2; // the strip of command buttons along the top
    TSpeedButton *SBDelete; // the Delete button
    TSpeedButton *SBMove; // the Move button
    TSpeedButton *SBRename; // the Rename button
    TRzPanel *RzPanel1; // the left pane: folders above, volumes below
    TRzPanel *RzPanel3; // the right pane, holding the file list
    TDirectoryListBox *DirectoryListBox1; // the folders of the current volume
    TFileListBox *FileListBox1; // the WAV files of the current folder
    TMediaPlayer *MediaPlayer1; // plays the clicked file; no window of its own
    QAction *Rename1; // File > Rename...
    QAction *Delete1; // File > Delete...
    QAction *N1; // the File menu's line below the four commands
    TRzPanel *RzPanel4; // the strip along the bottom, holding the percent bar
    TRzProgressBar *ProgressBar1; // how far playback has come, in percent
    TTimer *Timer1; // moves the percent bar every 100 ms while a file plays
    QAction *Move1; // File > Move...
    TRzPanel *RzPanel5; // the bottom of the left pane, holding the volume selector
    TDriveComboBox *DriveComboBox1; // the volume selector
    TSpeedButton *SBCopy; // the Copy button
    QAction *Copy1; // File > Copy...
    QAction *Index1; // Help > Contents
    QAction *N2; // the Help menu's line above About
    QAction *N3; // the File menu's line above Exit
    QAction *Options1; // File > Options...
    TRzLauncher *Launcher; // starts the external editor on a double click

    /// When on, a file whose play has ended starts again from its beginning.
    bool LoopMode = false;
    /// Path of the external WAV editor; empty when none is set.
    QString EditorProgram;

    // Playback, in MainFormPlayback.cpp.
    /// Opens the selected file in the player and starts playing it from its beginning.
    void DoPlayWav();
    /// Closes the player, stops the progress timer and sets the bar to 0.
    void HaltPlayback();
    void FileListBox1Click(QObject *Sender);
    void FileListBox1MouseUp(
        QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MediaPlayer1Notify(QObject *Sender);
    /// A file the player opened late was refused: says why, as a refused click does.
    void MediaPlayer1OpenFailed(const QString &Message);
    void Timer1Timer(QObject *Sender);

    // Audition, in MainFormAudition.cpp.
    /// Ctrl+Down, Ctrl+Up, Ctrl+0: the preview level a step down, a step up, back to 0 dB.
    void LevelDownClick(QObject *Sender);
    void LevelUpClick(QObject *Sender);
    void LevelResetClick(QObject *Sender);
    /// Ctrl+Left, Ctrl+Right: the playing file a tenth of its length back or on.
    void SeekBackClick(QObject *Sender);
    void SeekForwardClick(QObject *Sender);
    /// Ctrl+Page Up, Ctrl+Page Down: the playing file to its previous or next cue mark.
    void PreviousMarkClick(QObject *Sender);
    void NextMarkClick(QObject *Sender);
    /// A click or a drag on the percent bar: the playing file to that point.
    void ProgressBar1Seek(double Fraction);

    // Delete, in MainFormDelete.cpp.
    /// Moves the selected file to the Trash after asking.
    void SBDeleteClick(QObject *Sender);
    /// Shift+Delete: deletes the selected file for good after asking, without the Trash.
    void DeletePermanentlyClick(QObject *Sender);
    /// Ctrl+Z: puts the file last sent to the Trash back where it was.
    void UndoDeleteClick(QObject *Sender);
    // The other file commands, in MainFormFileCommands.cpp.
    void SBRenameClick(QObject *Sender);
    void SBMoveClick(QObject *Sender);
    void SBCopyClick(QObject *Sender);

    // Settings and the editor, in MainFormSettings.cpp.
    void FormShow(QObject *Sender);
    void Options1Click(QObject *Sender);
    void FileListBox1DblClick(QObject *Sender);

    // Help, in MainFormHelp.cpp.
    void Index1Click(QObject *Sender);
    void About1Click(QObject *Sender);

    // The window's life, in MainForm.cpp.
    void Exit1Click(QObject *Sender);
    void FormClose(QObject *Sender);
    /// Ctrl+C: puts the selected file on the clipboard as a file, for a file manager to paste.
    void CopyToClipboardClick(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // A folder or a WAV file dropped on the window, in MainFormDrop.cpp.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The components, made and placed, in MainFormLayout.cpp.
    void createPanels();
    void createButtons();
    void createBrowsers();
    void createPlayback();
    void createMenu();
    void fixWindowSize();
    void connectEvents();
    /// The keys that reach every command without the mouse, in MainFormKeys.cpp.
    void createKeys();
    void startInCurrentFolder();
    /// Accepts a drag that carries one folder or one WAV file, and refuses anything else.
    void answerDrag(QDragMoveEvent *event);
    /// Goes to the dropped folder @p path or, for a WAV file, to its folder, selecting it.
    /// False when @p path is neither. Raises EInOutError when the system refuses.
    bool goToDropped(const QString &path);
    /// Selects the file @p name of the listed folder without playing it.
    void selectDroppedFile(const QString &name);
    void centerOnScreen();
    /// Takes the preview level from the settings file @p IniFile.
    void readLevel(const TIniFile &IniFile);
    /// Makes @p level, kept within the player's range, the player's and the bar's
    /// description's.
    void applyLevel(int level);
    /// applyLevel(), shown on the bar for a moment and kept in the settings file.
    void changeLevel(int level);
    /// Moves a play under way to @p frame; does nothing when nothing plays.
    void seekTo(qint64 frame);
    /// What every file command does first: with no file selected, shows @p nothingSelected
    /// and gives nothing; else halts playback and gives the selected file as it is now,
    /// which is the only file the command may act on.
    std::optional<ChosenFile> chooseSelectedFile(const QString &nothingSelected);
    /// Asks @p question about the file @p chosen and, on Yes, deletes it (to the Trash when
    /// @p toTrash) if it is still the file it was when asked.
    void askAndDelete(const ChosenFile &chosen, const QString &question, bool toTrash);
    /// Sends @p chosen to the Trash, or deletes it for good, on the transfer thread; then
    /// puts the list back where it was.
    void deleteConfirmed(const ChosenFile &chosen, bool toTrash);

    bool m_shown = false;
    QString m_startWarning; // why the lists did not open where the program was started
    std::optional<TrashedFile> m_lastTrashed; // what Ctrl+Z puts back
    QTimer *m_levelNote = nullptr; // ends the bar's showing of a new level
    WaveformFeed *m_waveform = nullptr; // the playing file's waveform, into the bar
};

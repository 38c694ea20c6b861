#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QMenu;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TMediaPlayer;
class TRzLauncher;
class TRzPanel;
class TRzProgressBar;
class TSpeedButton;
class TTimer;

/// The one main window: button strip, folder and volume selectors on the left, the WAV
/// files of the current folder on the right, the progress bar at the bottom.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The window's components, named as the rest of the program refers to them.
    QMenuBar *MainMenu1;
    QMenu *File1;
    QMenu *Help1;
    QAction *Exit1;
    QAction *About1;
    TRzPanel *RzPanel2;
    TSpeedButton *SBDelete;
    TSpeedButton *SBMove;
    TSpeedButton *SBRename;
    TRzPanel *RzPanel1;
    TRzPanel *RzPanel3;
    TDirectoryListBox *DirectoryListBox1;
    TFileListBox *FileListBox1;
    TMediaPlayer *MediaPlayer1;
    QAction *Rename1;
    QAction *Delete1;
    QAction *N1;
    TRzPanel *RzPanel4;
    TRzProgressBar *ProgressBar1;
    TTimer *Timer1;
    QAction *Move1;
    TRzPanel *RzPanel5;
    TDriveComboBox *DriveComboBox1;
    TSpeedButton *SBCopy;
    QAction *Copy1;
    QAction *Index1;
    QAction *N2;
    QAction *N3;
    QAction *Options1;
    TRzLauncher *Launcher;

    /// When on, a file whose play has ended starts again from its beginning.
    bool LoopMode = false;
    /// Path of the external WAV editor; empty when none is set.
    QString EditorProgram;

    /// Opens the selected file in the player and starts playing it from its beginning.
    void DoPlayWav();
    /// Closes the player, stops the progress timer and sets the bar to 0.
    void HaltPlayback();

    // Event handlers.
    void FileListBox1Click(QObject *Sender);
    void Timer1Timer(QObject *Sender);
    void SBDeleteClick(QObject *Sender);
    void SBRenameClick(QObject *Sender);
    void Exit1Click(QObject *Sender);
    void About1Click(QObject *Sender);
    void SBMoveClick(QObject *Sender);
    void SBCopyClick(QObject *Sender);
    void Index1Click(QObject *Sender);
    void Options1Click(QObject *Sender);
    void FormShow(QObject *Sender);
    void MediaPlayer1Notify(QObject *Sender);
    void FormClose(QObject *Sender);
    void FileListBox1MouseUp(QObject *Sender, Qt::MouseButton Button,
                             Qt::KeyboardModifiers Shift, int X, int Y);
    void FileListBox1DblClick(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createPanels();
    void createButtons();
    void createBrowsers();
    void createPlayback();
    void createMenu();
    void connectEvents();
    void startInCurrentFolder();
    void centerOnScreen();

    bool m_shown = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's components, made and placed at their designed size.
#include "app/mainform/MainForm.h"

#include "app/WaveformFeed.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzPanel.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/controls/SpeedButton.h"
#include "platform/forms/AfterFirstFrame.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/Timer.h"
#include "platform/launch/RzLauncher.h"

#include <QAction>
#include <QMenuBar>
#include <QTimer>

#include <utility>

namespace {

// Pixels of the area below the menu bar. The height splits into strip, panes and strip, 33 + 255 +
// 33 = 321, so kPaneHeight follows when either of the other heights changes. Positions written as
// plain numbers further down do not follow.
constexpr int kClientWidth = 398;
constexpr int kClientHeight = 321;
constexpr int kStripHeight = 33;
constexpr int kLeftPaneWidth = 185;
constexpr int kPaneHeight = kClientHeight - 2 * kStripHeight;

} // namespace

// Makes the client area and the panels that serve as parents to the buttons, the browsers and the
// progress bar. It has to run before createButtons(), createBrowsers() and createPlayback(), which
// use these panels and their inside rectangles.
void TMainForm::createPanels()
{
    auto *client = new QWidget(this);
    // Everything inside is placed by coordinates, with no Qt layout to move it, so the area must
    // keep this size.
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    RzPanel2 = new TRzPanel(client);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setGeometry(0, 0, kClientWidth, kStripHeight);
    RzPanel2->setBevelSides(Qt::TopEdge | Qt::BottomEdge);

    RzPanel1 = new TRzPanel(client);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setGeometry(0, kStripHeight, kLeftPaneWidth, kPaneHeight);
    RzPanel1->setInset(5);

    RzPanel3 = new TRzPanel(client);
    RzPanel3->setObjectName(QStringLiteral("RzPanel3"));
    // Takes the width that the left pane leaves: 398 - 185 = 213.
    RzPanel3->setGeometry(kLeftPaneWidth, kStripHeight, kClientWidth - kLeftPaneWidth, kPaneHeight);
    RzPanel3->setInset(5);

    RzPanel4 = new TRzPanel(client);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    // Starts at 321 - 33 = 288, the row where the panes end (33 + 255).
    RzPanel4->setGeometry(0, kClientHeight - kStripHeight, kClientWidth, kStripHeight);
    RzPanel4->setInset(6);

    // Asked for only after the geometry and the inset are set, since RzPanel5 is fitted into the
    // result.
    const QRect left = RzPanel1->insideRect();
    RzPanel5 = new TRzPanel(RzPanel1);
    RzPanel5->setObjectName(QStringLiteral("RzPanel5"));
    // QRect::bottom() is the last row inside, top + height - 1, hence the + 1. With a top of 5 and
    // a height of 245 it gives 249, so the panel covers rows 216 to 249. createBrowsers() takes
    // the same 34 off the folder list's height; change both together.
    RzPanel5->setGeometry(left.left(), left.bottom() + 1 - 34, left.width(), 34);
}

// Builds the buttons of the top strip from a table. They stand 98 apart, a width of 97 and a gap
// of one pixel; the last ends at 297 + 97 = 394, within the strip's 398.
void TMainForm::createButtons()
{
    struct ButtonLayout {
        // The address of the form's own pointer, so that the loop can fill in the member itself.
        TSpeedButton **field;
        const char *name;
        const char *caption;
        const char *glyph;
        int glyphSize;
        int left;
    };
    const ButtonLayout buttons[] = {
        { &SBRename, "SBRename", "&Rename", "rename", 16, 3 },
        { &SBMove, "SBMove", "&Move", "move", 20, 101 },
        { &SBCopy, "SBCopy", "&Copy", "copy", 20, 199 },
        { &SBDelete, "SBDelete", "&Delete", "delete", 16, 297 },
    };
    for (const ButtonLayout &layout : buttons) {
        auto *button = new TSpeedButton(RzPanel2);
        button->setObjectName(QString::fromLatin1(layout.name));
        button->setText(QString::fromLatin1(layout.caption));
        // The text still holds the ampersand that marks the access key; a screen reader is given
        // "Rename" instead of "&Rename".
        button->setAccessibleName(button->text().remove(QLatin1Char('&')));
        button->setGlyph(QString::fromLatin1(layout.glyph), layout.glyphSize);
        button->setGeometry(layout.left, 4, 97, 25);
        *layout.field = button;
    }
}

void TMainForm::createBrowsers()
{
    const QRect left = RzPanel1->insideRect();
    DirectoryListBox1 = new TDirectoryListBox(RzPanel1);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setAccessibleName(QStringLiteral("Folders"));
    DirectoryListBox1->setGeometry(left.left(), left.top(), left.width(), left.height() - 34);

    DriveComboBox1 = new TDriveComboBox(RzPanel5);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setAccessibleName(QStringLiteral("Volume"));
    // As wide as the box that holds it, so that its right edge is not cut off.
    DriveComboBox1->setGeometry(0, 8, RzPanel5->width(), 22);

    FileListBox1 = new TFileListBox(RzPanel3);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setAccessibleName(QStringLiteral("WAV files"));
    FileListBox1->setGeometry(RzPanel3->insideRect());
    FileListBox1->setFileMask(QStringLiteral("*.wav"));

    // The browsers form a chain: the volume selector is tied to the folder list, and that one to
    // the file list. Both ends of a link must exist before it is made.
    DriveComboBox1->setDirList(DirectoryListBox1);
    DirectoryListBox1->setFileList(FileListBox1);
    // Files saved or removed by other programs show up without the user asking.
    DirectoryListBox1->followChanges(true);

    // Each call puts its second widget right after its first, so the pairs are given in order:
    // folders, volumes, files.
    setTabOrder(DirectoryListBox1, DriveComboBox1);
    setTabOrder(DriveComboBox1, FileListBox1);
}

// Makes the parts that playback works with. The progress bar and the player come before
// m_waveform, whose constructor is handed both pointers.
void TMainForm::createPlayback()
{
    ProgressBar1 = new TRzProgressBar(RzPanel4);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Playback progress"));
    ProgressBar1->setGeometry(RzPanel4->insideRect());

    MediaPlayer1 = new TMediaPlayer(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    // Opening a device takes tens of milliseconds on a sound server, and loading the sound
    // libraries as long again: done once the window is on the screen, beside the user's
    // first look rather than before it, the first click sounds as fast as the later ones.
    afterFirstFrame(this, [] { guarded([] { TMediaPlayer::prepareDevice(); }); });

    Timer1 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Milliseconds, so ten ticks a second while the timer is enabled; DoPlayWav() enables it and
    // HaltPlayback() turns it off.
    Timer1->setInterval(100);

    m_levelNote = new QTimer(this);
    // Fires once for each start; starting it again while it runs begins the wait anew.
    m_levelNote->setSingleShot(true);
    m_waveform = new WaveformFeed(ProgressBar1, MediaPlayer1, this);

    Launcher = new TRzLauncher(this);
    Launcher->setObjectName(QStringLiteral("Launcher"));
}

void TMainForm::createMenu()
{
    // The window makes its menu bar on the first call and owns it. fixWindowSize() reads the bar
    // through this pointer, so createMenu() has to run first.
    MainMenu1 = menuBar();
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    Rename1 = File1->addAction(QStringLiteral("&Rename..."));
    Move1 = File1->addAction(QStringLiteral("&Move..."));
    Copy1 = File1->addAction(QStringLiteral("&Copy..."));
    Delete1 = File1->addAction(QStringLiteral("&Delete..."));
    N1 = File1->addSeparator();
    Options1 = File1->addAction(QStringLiteral("&Options..."));
    N3 = File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("E&xit"));
    Exit1->setShortcut(QKeySequence(Qt::Key_F10));
    // Works wherever the focus is in the main window, but not while a modal dialog is up.
    Exit1->setShortcutContext(Qt::WindowShortcut);

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Index1 = Help1->addAction(QStringLiteral("&Contents"));
    N2 = Help1->addSeparator();
    About1 = Help1->addAction(QStringLiteral("&About..."));

    // Holds the addresses of the members, hence the double step through the pointer in the loop.
    // The separators are actions too and get names; File1 and Help1 are menus, so they are named
    // apart.
    const std::pair<QAction **, const char *> names[] = {
        { &Rename1, "Rename1" },
        { &Move1, "Move1" },
        { &Copy1, "Copy1" },
        { &Delete1, "Delete1" },
        { &N1, "N1" },
        { &Options1, "Options1" },
        { &N3, "N3" },
        { &Exit1, "Exit1" },
        { &Index1, "Index1" },
        { &N2, "N2" },
        { &About1, "About1" },
    };
    for (const auto &[field, name] : names)
        (*field)->setObjectName(QString::fromLatin1(name));
    File1->setObjectName(QStringLiteral("File1"));
    Help1->setObjectName(QStringLiteral("Help1"));
}

// Call it once the menus are filled, since the bar's size hint depends on them. A hint of 22 makes
// the window 321 + 22 = 343 high.
void TMainForm::fixWindowSize()
{
    // The menu bar sits above the client area, which keeps its designed size.
    setFixedSize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
}

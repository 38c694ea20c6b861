// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainform/MainForm.h"

#include "app/StartFolder.h"
#include "app/WaveformFeed.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileDragData.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzPanel.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/controls/SpeedButton.h"
#include "platform/forms/AfterFirstFrame.h"
#include "platform/forms/Application.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FixedSizeStates.h"
#include "platform/forms/Timer.h"
#include "platform/launch/RzLauncher.h"
#include "platform/pictures/Pictures.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>

#include <array>
#include <functional>
#include <utility>

namespace {

constexpr int kClientWidth = 398;
constexpr int kClientHeight = 321;
constexpr int kStripHeight = 33;
constexpr int kLeftPaneWidth = 185;
constexpr int kPaneHeight = kClientHeight - 2 * kStripHeight;

/// Wraps a handler of @p form so that an exception leaving it reaches the error box.
template<typename... Args>
auto handlerOf(TMainForm *form, void (TMainForm::*method)(QObject *, Args...), QObject *sender)
{
    return [form, method, sender](
               Args... args) { guarded([&] { (form->*method)(sender, args...); }); };
}

/// Claims Space for the widget it watches, ahead of the window's shortcut for it.
class SpaceKeptBy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tunewren"));
    setFont(TApplication::windowFont());
    setWindowIcon(Pictures::icon(QStringLiteral("tunewren"), QSize(32, 32)));
    setAttribute(Qt::WA_QuitOnClose);
    setAcceptDrops(true);

    createPanels();
    createButtons();
    createBrowsers();
    createPlayback();
    createMenu();
    connectEvents();
    createKeys();

    // The menu bar sits above the client area, which keeps its designed size.
    setFixedSize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    FixedSizeStates::watch(this);
    startInCurrentFolder();
}

TMainForm::~TMainForm() = default;

void TMainForm::createPanels()
{
    auto *client = new QWidget(this);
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
    RzPanel3->setGeometry(kLeftPaneWidth, kStripHeight, kClientWidth - kLeftPaneWidth, kPaneHeight);
    RzPanel3->setInset(5);

    RzPanel4 = new TRzPanel(client);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    RzPanel4->setGeometry(0, kClientHeight - kStripHeight, kClientWidth, kStripHeight);
    RzPanel4->setInset(6);

    const QRect left = RzPanel1->insideRect();
    RzPanel5 = new TRzPanel(RzPanel1);
    RzPanel5->setObjectName(QStringLiteral("RzPanel5"));
    RzPanel5->setGeometry(left.left(), left.bottom() + 1 - 34, left.width(), 34);
}

void TMainForm::createButtons()
{
    struct ButtonLayout {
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

    DriveComboBox1->setDirList(DirectoryListBox1);
    DirectoryListBox1->setFileList(FileListBox1);
    // Files saved or removed by other programs show up without the user asking.
    DirectoryListBox1->followChanges(true);

    setTabOrder(DirectoryListBox1, DriveComboBox1);
    setTabOrder(DriveComboBox1, FileListBox1);
}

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
    Timer1->setInterval(100);

    m_levelNote = new QTimer(this);
    m_levelNote->setSingleShot(true);
    m_waveform = new WaveformFeed(ProgressBar1, MediaPlayer1, this);

    Launcher = new TRzLauncher(this);
    Launcher->setObjectName(QStringLiteral("Launcher"));
}

void TMainForm::createMenu()
{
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
    Exit1->setShortcutContext(Qt::WindowShortcut);

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Index1 = Help1->addAction(QStringLiteral("&Contents"));
    N2 = Help1->addSeparator();
    About1 = Help1->addAction(QStringLiteral("&About..."));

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

void TMainForm::connectEvents()
{
    const std::pair<TSpeedButton *, QAction *> commands[]
        = { { SBRename, Rename1 }, { SBMove, Move1 }, { SBCopy, Copy1 }, { SBDelete, Delete1 } };
    const std::array handlers = { &TMainForm::SBRenameClick, &TMainForm::SBMoveClick,
        &TMainForm::SBCopyClick, &TMainForm::SBDeleteClick };
    for (size_t i = 0; i < handlers.size(); ++i) {
        auto [button, item] = commands[i];
        connect(button, &QToolButton::clicked, this, handlerOf(this, handlers[i], button));
        connect(item, &QAction::triggered, this, handlerOf(this, handlers[i], item));
    }
    connect(
        Options1, &QAction::triggered, this, handlerOf(this, &TMainForm::Options1Click, Options1));
    connect(Exit1, &QAction::triggered, this, handlerOf(this, &TMainForm::Exit1Click, Exit1));
    connect(Index1, &QAction::triggered, this, handlerOf(this, &TMainForm::Index1Click, Index1));
    connect(About1, &QAction::triggered, this, handlerOf(this, &TMainForm::About1Click, About1));

    connect(FileListBox1, &TFileListBox::Click, this,
        handlerOf(this, &TMainForm::FileListBox1Click, FileListBox1));
    connect(FileListBox1, &TFileListBox::DblClick, this,
        handlerOf(this, &TMainForm::FileListBox1DblClick, FileListBox1));
    connect(FileListBox1, &TFileListBox::MouseUp, this,
        handlerOf(this, &TMainForm::FileListBox1MouseUp, FileListBox1));
    // Queued: completion notices arrive as events of their own, one at a time.
    connect(MediaPlayer1, &TMediaPlayer::Notify, this,
        handlerOf(this, &TMainForm::MediaPlayer1Notify, MediaPlayer1), Qt::QueuedConnection);
    // Queued too: the error box is a window of its own, not one shown from inside the player.
    connect(MediaPlayer1, &TMediaPlayer::OpenFailed, this, &TMainForm::MediaPlayer1OpenFailed,
        Qt::QueuedConnection);
    connect(Timer1, &TTimer::Timer, this, handlerOf(this, &TMainForm::Timer1Timer, Timer1));
    connect(ProgressBar1, &TRzProgressBar::seekRequested, this,
        [this](double fraction) { guarded([&] { ProgressBar1Seek(fraction); }); });
    connect(m_levelNote, &QTimer::timeout, ProgressBar1, [this] { ProgressBar1->setNote({}); });
}

void TMainForm::createKeys()
{
    // Enter, Shift+Enter and the context-menu key belong to the file list alone: in the
    // folder list Enter opens the folder. They go down the mouse's own paths.
    connect(FileListBox1, &TFileListBox::EnterKey, this,
        handlerOf(this, &TMainForm::FileListBox1Click, FileListBox1));
    connect(FileListBox1, &TFileListBox::ContextKey, this,
        [rightClick = handlerOf(this, &TMainForm::FileListBox1MouseUp, FileListBox1)](
            int x, int y) { rightClick(Qt::RightButton, Qt::NoModifier, x, y); });

    // The others work wherever the focus is in the window, as the buttons do; a modal
    // window takes them away, since the main window is then not the active one. Held
    // down, a command key does not start its command again and again.
    struct WindowKey {
        const char *name;
        QKeySequence key;
        std::function<void(QObject *)> run;
        bool repeats;
    };
    const WindowKey keys[] = {
        { "EditKey", QKeySequence(Qt::CTRL | Qt::Key_E),
            [this](QObject *) {
                // A double click needs an item under the pointer: no item, no editor.
                if (FileListBox1->ItemIndex() >= 0)
                    FileListBox1DblClick(FileListBox1);
            },
            false },
        { "RenameKey", QKeySequence(Qt::Key_F2), [this](QObject *key) { SBRenameClick(key); },
            false },
        { "DeleteKey", QKeySequence(Qt::Key_Delete), [this](QObject *key) { SBDeleteClick(key); },
            false },
        { "DeletePermanentlyKey", QKeySequence(Qt::SHIFT | Qt::Key_Delete),
            [this](QObject *key) { DeletePermanentlyClick(key); }, false },
        { "UndoDeleteKey", QKeySequence(Qt::CTRL | Qt::Key_Z),
            [this](QObject *key) { UndoDeleteClick(key); }, false },
        { "CopyToClipboardKey", QKeySequence(Qt::CTRL | Qt::Key_C),
            [this](QObject *key) { CopyToClipboardClick(key); }, false },
        { "StopKey", QKeySequence(Qt::Key_Space), [this](QObject *) { HaltPlayback(); }, true },
        // Held down, these go on stepping, as a volume or a scrub key does elsewhere.
        { "LevelDownKey", QKeySequence(Qt::CTRL | Qt::Key_Down),
            [this](QObject *key) { LevelDownClick(key); }, true },
        { "LevelUpKey", QKeySequence(Qt::CTRL | Qt::Key_Up),
            [this](QObject *key) { LevelUpClick(key); }, true },
        { "LevelResetKey", QKeySequence(Qt::CTRL | Qt::Key_0),
            [this](QObject *key) { LevelResetClick(key); }, false },
        { "SeekBackKey", QKeySequence(Qt::CTRL | Qt::Key_Left),
            [this](QObject *key) { SeekBackClick(key); }, true },
        { "SeekForwardKey", QKeySequence(Qt::CTRL | Qt::Key_Right),
            [this](QObject *key) { SeekForwardClick(key); }, true },
        { "PreviousMarkKey", QKeySequence(Qt::CTRL | Qt::Key_PageUp),
            [this](QObject *key) { PreviousMarkClick(key); }, true },
        { "NextMarkKey", QKeySequence(Qt::CTRL | Qt::Key_PageDown),
            [this](QObject *key) { NextMarkClick(key); }, true },
    };
    for (const WindowKey &entry : keys) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setShortcut(entry.key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setAutoRepeat(entry.repeats);
        // Kept out of the menu, whose items and shortcuts stay as they are.
        addAction(action);
        connect(action, &QAction::triggered, this,
            [action, run = entry.run] { guarded([&] { run(action); }); });
    }
    // The volume selector opens its list with Space; there Space stays its own.
    DriveComboBox1->installEventFilter(new SpaceKeptBy(DriveComboBox1));
}

void TMainForm::startInCurrentFolder()
{
    // All three lists start on the folder the program was started in. One that is gone or
    // closed to us gives way to the home folder, and the user hears why once the window is
    // up; should even that fail, the lists stay empty rather than stopping the program.
    const StartFolder start = StartFolder::current();
    m_startWarning = start.warning;
    guarded([&] {
        DriveComboBox1->selectDriveOf(start.folder);
        DirectoryListBox1->setDirectory(start.folder);
    });
}

void TMainForm::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(this); });
        centerOnScreen();
        // Posted, so that the window is on the screen behind the message.
        if (!m_startWarning.isEmpty())
            QTimer::singleShot(0, this,
                [this] { TApplication::ShowException(std::exchange(m_startWarning, QString())); });
    }
    QMainWindow::showEvent(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    guarded([this] { FormClose(this); });
    QMainWindow::closeEvent(event);
}

void TMainForm::centerOnScreen()
{
    const QScreen *target = screen();
    if (!target)
        return;
    const QRect area = target->geometry();
    move(qMax(0, area.x() + (area.width() - width()) / 2),
        qMax(0, area.y() + (area.height() - height()) / 2));
}

void TMainForm::Exit1Click(QObject *)
{
    HaltPlayback();
    close();
}

void TMainForm::FormClose(QObject *)
{
    MediaPlayer1->Close();
}

void TMainForm::CopyToClipboardClick(QObject *)
{
    const QString path = FileListBox1->FileName();
    if (path.isEmpty())
        return;
    // The very bytes a drag of the file carries, so that a paste and a drop agree; file
    // managers of the GNOME family read the file's URL from their own format, told to copy.
    QMimeData *data = fileDragData(path);
    const QByteArray url = data->data(QStringLiteral("text/uri-list")).trimmed();
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url);
    QGuiApplication::clipboard()->setMimeData(data);
}

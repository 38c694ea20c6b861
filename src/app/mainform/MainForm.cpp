// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainform/MainForm.h"

#include "app/StartFolder.h"
#include "app/mainform/HandlerOf.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileDragData.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/controls/SpeedButton.h"
#include "platform/forms/Application.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FixedSizeStates.h"
#include "platform/forms/Timer.h"
#include "platform/pictures/Pictures.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTimer>

#include <array>
#include <utility>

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

    fixWindowSize();
    FixedSizeStates::watch(this);
    startInCurrentFolder();
}

TMainForm::~TMainForm() = default;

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

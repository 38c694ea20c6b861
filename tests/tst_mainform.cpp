// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its layout, menu, keyboard and the ways it closes.
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzPanel.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/controls/SpeedButton.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"
#include "support/DroppedFileRights.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Checks the main window against a temporary folder: where its widgets sit, how it looks, its
// menus and tab order, the folder it starts in, and what closing it does to the player, progress
// bar and timer. Qt Test runs init and cleanup around each test and each data row, so no row sees
// a window changed by another. The data tables are filled before init has run, so they hold object
// names and plain values rather than widgets. Tests that need the window on screen show it
// themselves and wait for it before they look or send keys.
class TestMainForm : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void geometry_data();
    void geometry();
    void windowLook();
    void menu_data();
    void menu();
    void buttonsTakeNoFocusAndTabOrder();
    void startsInCurrentFolder();
    void unusableStartFolderFallsBackToHome_data();
    void unusableStartFolderFallsBackToHome();
    void f10HaltsAndCloses();
    void closeBoxClosesPlayer();
};

// The files exist before the window opens, because startsInCurrentFolder expects its lists to be
// filled already. Two sounds and one text file let that test see what the file list leaves out.
void TestMainForm::init()
{
    createEnvironment();
    m_env->createFile(QStringLiteral("b.wav"));
    m_env->createFile(QStringLiteral("A.WAV"));
    m_env->createFile(QStringLiteral("notes.txt"));
    openMainForm();
}

void TestMainForm::cleanup()
{
    tearDown();
}

// Rectangles are relative to the parent, and an empty parent name stands for the central widget.
// The numbers must add up: the panes are 185 + 213 = 398 wide, and 33 + 255 + 33 = 321 is the
// height windowLook expects.
void TestMainForm::geometry_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    // clang-format off
    QTest::newRow("button strip") << "RzPanel2" << "" << QRect(0, 0, 398, 33);
    QTest::newRow("left pane") << "RzPanel1" << "" << QRect(0, 33, 185, 255);
    QTest::newRow("right pane") << "RzPanel3" << "" << QRect(185, 33, 213, 255);
    QTest::newRow("progress strip") << "RzPanel4" << "" << QRect(0, 288, 398, 33);
    QTest::newRow("drive box") << "RzPanel5" << "RzPanel1" << QRect(5, 216, 175, 34);
    // The buttons repeat every 98 pixels, 97 wide with a gap of 1: 3, 101 - 2 = 99 would overlap,
    // so after the first the lefts are 101, 199 and 297.
    QTest::newRow("Rename") << "SBRename" << "RzPanel2" << QRect(3, 4, 97, 25);
    QTest::newRow("Move") << "SBMove" << "RzPanel2" << QRect(101, 4, 97, 25);
    QTest::newRow("Copy") << "SBCopy" << "RzPanel2" << QRect(199, 4, 97, 25);
    QTest::newRow("Delete") << "SBDelete" << "RzPanel2" << QRect(297, 4, 97, 25);
    QTest::newRow("folder list") << "DirectoryListBox1" << "RzPanel1" << QRect(5, 5, 175, 211);
    QTest::newRow("drive selector") << "DriveComboBox1" << "RzPanel5" << QRect(0, 8, 175, 22);
    QTest::newRow("file list") << "FileListBox1" << "RzPanel3" << QRect(5, 5, 203, 245);
    QTest::newRow("progress bar") << "ProgressBar1" << "RzPanel4" << QRect(6, 6, 386, 21);
    // clang-format on
}

void TestMainForm::geometry()
{
    QFETCH(QString, object);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    // The search goes through nested children too, so finding the widget says nothing of where it
    // hangs; the parent is compared separately. A renamed object gives null and must stop the test
    // before it is used.
    auto *widget = m_form->findChild<QWidget *>(object);
    QVERIFY(widget);
    if (parent.isEmpty())
        QCOMPARE(widget->parentWidget(), m_form->centralWidget());
    else
        QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), rect);
}

void TestMainForm::windowLook()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tunewren"));
    QCOMPARE(m_form->centralWidget()->size(), QSize(398, 321));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(m_form->font().pixelSize(), 13);
    QVERIFY(!m_form->windowIcon().isNull());
    QVERIFY(m_form->RzPanel2->BevelSides() == (Qt::TopEdge | Qt::BottomEdge));
    QVERIFY(!m_form->RzPanel1->BevelSides());
    QCOMPARE(int(m_form->ProgressBar1->Percent()), 0);
    QVERIFY(!m_form->Timer1->Enabled());
    QCOMPARE(m_form->Timer1->Interval(), 100);
    QVERIFY(!m_form->LoopMode);
    QVERIFY(m_form->EditorProgram.isEmpty());
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpNotReady));
}

// A separator is written as "-", and a shortcut follows its caption after a tab. Ampersands count,
// as they mark the access keys.
void TestMainForm::menu_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("captions");
    // clang-format off
    QTest::newRow("File") << "&File" << QStringList { "&Rename...", "&Move...", "&Copy...", "&Delete...", "-", "&Options...", "-", "E&xit\tF10" };
    QTest::newRow("Help") << "&Help" << QStringList { "&Contents", "-", "&About..." };
    // clang-format on
}

// Turns the menu into a list of strings and compares it whole, so a missing, extra or moved entry
// fails as well as a changed caption.
void TestMainForm::menu()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, captions);
    QMenu *found = nullptr;
    for (QAction *top : m_form->menuBar()->actions())
        if (top->text() == menu)
            found = top->menu();
    QVERIFY(found);
    QStringList got;
    for (QAction *item : found->actions()) {
        QString caption = item->isSeparator() ? QStringLiteral("-") : item->text();
        // The Exit action has the text "E&xit" and the shortcut F10, which gives "E&xit\tF10". An
        // entry that gained a shortcut would no longer match its row.
        if (!item->shortcut().isEmpty())
            caption += QLatin1Char('\t') + item->shortcut().toString();
        got << caption;
    }
    QCOMPARE(got, captions);
}

void TestMainForm::buttonsTakeNoFocusAndTabOrder()
{
    for (auto *button : { m_form->SBRename, m_form->SBMove, m_form->SBCopy, m_form->SBDelete })
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(m_form->SBRename->text(), QStringLiteral("&Rename"));
    QCOMPARE(m_form->SBDelete->text(), QStringLiteral("&Delete"));
    // Tab walks folder list, drive selector, file list, and round again.
    m_form->show();
    // Being exposed is not enough here: Qt reports a focus widget only while one of its windows is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->DirectoryListBox1->setFocus();
    // Starts with the widget after the focused one, so the third Tab must come back to the folder
    // list and close the round.
    const QList<QWidget *> order
        = { m_form->DriveComboBox1, m_form->FileListBox1, m_form->DirectoryListBox1 };
    for (QWidget *expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
}

void TestMainForm::startsInCurrentFolder()
{
    QCOMPARE(m_form->DirectoryListBox1->Directory(), FolderPath::current());
    QCOMPARE(m_form->FileListBox1->Directory(), FolderPath::current());
    // Of the three files init makes, notes.txt is left out, and the capital extension of A.WAV
    // still counts.
    QCOMPARE(m_form->FileListBox1->Count(), 2);
    QCOMPARE(m_form->FileListBox1->Item(0), QStringLiteral("A.WAV"));
    QCOMPARE(m_form->FileListBox1->ItemIndex(), -1);
    QVERIFY(!m_form->DriveComboBox1->Drive().isEmpty());
}

// The fault chooses how the folder is spoiled, the reason is the wording expected in the message.
// Two different missing rights lead to the same words.
void TestMainForm::unusableStartFolderFallsBackToHome_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("deleted") << "deleted" << "it has been deleted";
    QTest::newRow("cannot be read") << "unreadable" << "permission denied";
    QTest::newRow("cannot be entered") << "unsearchable" << "permission denied";
    // clang-format on
}

void TestMainForm::unusableStartFolderFallsBackToHome()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // The window from init already started in a usable folder, so it gives way to one built after
    // the damage.
    m_form.reset();
    const QByteArray oldHome = qgetenv("HOME");
    // A failed check returns from the test at once; the guard puts HOME back on that path too.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    // Everything on the way is open to the ordinary user the rights are dropped to.
    QCOMPARE(::chmod(QFile::encodeName(m_env->path()).constData(), 0755), 0);
    const QString home = m_env->createFolder(QStringLiteral("home"));
    m_env->createFile(QStringLiteral("home/at home.wav"));
    qputenv("HOME", QFile::encodeName(home));
    const QString start = m_env->createFolder(QStringLiteral("start"));
    m_env->createFile(QStringLiteral("start/here.wav"));
    // The folder is entered while it still can be. On Linux a process may stay in a folder that is
    // then deleted or loses its rights.
    QVERIFY(QDir::setCurrent(start));
    if (fault == "deleted") {
        QVERIFY(QDir(start).removeRecursively());
    } else {
        // 0311 leaves the owner write and search (2 + 1) but no read, so the folder can be entered
        // but not listed. 0644 leaves read and write (4 + 2) without search, so it cannot be
        // entered.
        const mode_t mode = fault == "unreadable" ? 0311 : 0644;
        QCOMPARE(::chmod(QFile::encodeName(start).constData(), mode), 0);
    }

    {
        // Root passes over permission bits, so the window is built under reduced rights, and only
        // for this block.
        const DroppedFileRights asUser;
        m_form = std::make_unique<TMainForm>();
    }
    TApplication::setMainForm(m_form.get());
    ::chmod(QFile::encodeName(start).constData(), 0755);
    // The lists already show the home folder before the window is shown; only the message waits
    // for that.
    QCOMPARE(m_form->DirectoryListBox1->Directory(), home);
    QCOMPARE(m_form->FileListBox1->Directory(), home);
    QCOMPARE(m_form->FileListBox1->Item(0), QStringLiteral("at home.wav"));

    bool windowUp = false;
    ModalAnswerer answerer;
    // Set up before the window is shown, since a modal box holds up its caller until answered.
    // Noting the visibility here proves that the message comes over a window already up.
    answerer.answer([&](QWidget *modal) {
        windowUp = m_form->isVisible();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    QVERIFY(showMainForm());
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(windowUp);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Tunewren"));
    QCOMPARE(answerer.seen().at(0).text,
        QStringLiteral("Cannot open the folder %1: %2; showing the home folder %3 instead.")
            .arg(start, reason, home));
    // The process itself has moved as well, not just the two lists.
    QCOMPARE(FolderPath::current(), home);
}

void TestMainForm::f10HaltsAndCloses()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->MediaPlayer1->setFileName(QString());
    m_form->MediaPlayer1->Open();
    // The bar and timer start at 0 and off, as windowLook checks, so they are moved away first;
    // otherwise the checks below would pass even if F10 reset nothing.
    m_form->ProgressBar1->setPercent(40);
    m_form->Timer1->setEnabled(true);
    m_form->FileListBox1->setFocus();
    // The key goes to the file list, not the window, to show that the shortcut works while a child
    // has the focus.
    QTest::keyClick(m_form->FileListBox1, Qt::Key_F10);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(int(m_form->ProgressBar1->Percent()), 0);
    QVERIFY(!m_form->Timer1->Enabled());
    QVERIFY(!m_form->MediaPlayer1->isOpen());
}

// Closes the window directly instead of through Exit. The bar is set to 40 so that the two ways
// can be told apart: f10HaltsAndCloses expects 0 afterwards, this test an untouched 40.
void TestMainForm::closeBoxClosesPlayer()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->MediaPlayer1->setFileName(QString());
    m_form->MediaPlayer1->Open();
    m_form->ProgressBar1->setPercent(40);
    QVERIFY(m_form->close());
    QVERIFY(!m_form->MediaPlayer1->isOpen());
    // Only the player is closed: the bar is not Exit's business here.
    QCOMPARE(int(m_form->ProgressBar1->Percent()), 40);
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"

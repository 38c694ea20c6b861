// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on a real Wayland compositor (started by wayland_states.sh): every window of the
// program is asked to go maximized and full screen, then used, and must still be connected
// afterwards. A compositor that finds a surface answering a maximized configure with the
// wrong size ends the connection, and Qt then ends the whole process.

#include "app/mainform/MainForm.h"
#include "commands/Copyform.h"
#include "commands/Rename.h"
#include "info/About.h"
#include "info/Helpwin.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/MessageForm.h"
#include "settings/Options.h"
#include "support/MainFormFixture.h"
#include "support/WavFixture.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

enum class Request { ShowMaximized, ShowFullScreen, MaximizedState, FullScreenState };

void ask(QWindow *window, Request request)
{
    switch (request) {
    case Request::ShowMaximized:
        window->showMaximized();
        break;
    case Request::ShowFullScreen:
        window->showFullScreen();
        break;
    case Request::MaximizedState:
        // What the title bar's maximize button does.
        window->setWindowStates(window->windowStates() ^ Qt::WindowMaximized);
        break;
    case Request::FullScreenState:
        window->setWindowStates(Qt::WindowFullScreen);
        break;
    }
}

/// Returns once the compositor has handled every request sent so far: a new window is
/// only configured after everything before it on the connection.
bool syncWithCompositor()
{
    QWidget probe;
    probe.setWindowFlag(Qt::FramelessWindowHint);
    probe.resize(8, 8);
    probe.show();
    return QTest::qWaitForWindowExposed(&probe);
}

/// Waits until @p window has been configured into a state other than normal, or until
/// the compositor has answered without changing it.
void settle(QWidget *window)
{
    QVERIFY(syncWithCompositor());
    QVERIFY(syncWithCompositor());
    QCoreApplication::processEvents();
    window->repaint();
    QVERIFY(syncWithCompositor());
}

using DialogMaker = std::function<QWidget *(QWidget *owner)>;

} // namespace

class WaylandStates : public MainFormFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mainWindowSurvivesStates_data();
    void mainWindowSurvivesStates();
    void dialogsSurviveStates_data();
    void dialogsSurviveStates();

private:
    void clickFirstFile();
};

void WaylandStates::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void WaylandStates::init()
{
    createEnvironment();
    m_env->createFile(QStringLiteral("a.wav"), WavFixture::shortWavBytes());
    m_env->createFile(QStringLiteral("b.wav"), WavFixture::shortWavBytes());
    openMainForm();
    QVERIFY(showMainForm());
}

void WaylandStates::cleanup()
{
    tearDown();
}

void WaylandStates::clickFirstFile()
{
    TFileListBox *list = m_form->FileListBox1;
    QCOMPARE(list->Count(), 2);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(list->ItemIndex(), 0);
    list->repaintNow();
}

void WaylandStates::mainWindowSurvivesStates_data()
{
    QTest::addColumn<Request>("request");
    QTest::newRow("showMaximized") << Request::ShowMaximized;
    QTest::newRow("showFullScreen") << Request::ShowFullScreen;
    QTest::newRow("maximize button") << Request::MaximizedState;
    QTest::newRow("full-screen state") << Request::FullScreenState;
}

void WaylandStates::mainWindowSurvivesStates()
{
    QFETCH(Request, request);
    QWindow *window = m_form->windowHandle();
    QVERIFY(window);
    const QSize designed = m_form->size();

    ask(window, request);
    settle(m_form.get());
    clickFirstFile();
    QVERIFY(syncWithCompositor());
    // The designed layout stays as it is, whatever room the window was given.
    QCOMPARE(m_form->FileListBox1->size(), QSize(203, 245));

    window->showNormal();
    settle(m_form.get());
    QTRY_COMPARE(m_form->size(), designed);
    // Back to normal, the window cannot be resized again.
    QCOMPARE(m_form->maximumSize(), designed);
    clickFirstFile();
    QVERIFY(syncWithCompositor());
    QVERIFY(m_form->isVisible());
}

void WaylandStates::dialogsSurviveStates_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<Request>("request");
    const std::pair<const char *, DialogMaker> dialogs[] = {
        { "Rename", [](QWidget *owner) -> QWidget * { return new TRenameForm(owner); } },
        { "Move", [](QWidget *owner) -> QWidget * { return new TMoveForm(owner); } },
        { "Options", [](QWidget *owner) -> QWidget * { return new TfrmOptions(owner); } },
        { "Help", [](QWidget *owner) -> QWidget * { return new TfrmHelpForm(owner); } },
        { "About", [](QWidget *owner) -> QWidget * { return new TAboutForm(owner); } },
        { "message",
            [](QWidget *owner) -> QWidget * {
                return new TMessageForm(QStringLiteral("Nothing to rename!"), mtInformation, owner);
            } },
    };
    const std::pair<const char *, Request> requests[] = {
        { "maximize button", Request::MaximizedState },
        { "showFullScreen", Request::ShowFullScreen },
    };
    for (const auto &[dialogName, make] : dialogs)
        for (const auto &[requestName, request] : requests)
            QTest::addRow("%s, %s", dialogName, requestName) << make << request;
}

void WaylandStates::dialogsSurviveStates()
{
    QFETCH(DialogMaker, make);
    QFETCH(Request, request);
    std::unique_ptr<QWidget> dialog(make(m_form.get()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    ask(dialog->windowHandle(), request);
    settle(dialog.get());
    // Closed as it is, the way a dialog ends: by one of its buttons.
    dialog->close();
    dialog.reset();

    clickFirstFile();
    QVERIFY(syncWithCompositor());
}

QTEST_MAIN(WaylandStates)
#include "wayland_states.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The sound libraries are loaded on first use, and the device is opened only once the
// main window is on the screen.
#include "platform/audio/libraries/SdlLibrary.h"
#include "platform/audio/libraries/SndfileLibrary.h"
#include "platform/errors/Exception.h"
#include "platform/forms/AfterFirstFrame.h"
#include "support/TestEnvironment.h"
#include "support/ThrownMessage.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// Checks that the two sound libraries load at run time with the right functions or a readable
// error, and that an action handed to afterFirstFrame waits for its window to be drawn. The load
// failures come from a table whose rows carry the call to make and the text expected in its
// EMCIDeviceError. The successful load is judged by comparing function pointers with the symbols
// linked into the test. The last two tests play no sound: they count how often a lambda runs.
class TestSoundLibraries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLibraryThatCannotBeLoadedIsAClearError_data();
    void aLibraryThatCannotBeLoadedIsAClearError();
    void theFunctionsAreTheLibrarysOwn();
    void theActionWaitsForTheFirstFrame();
    void aWindowGoneBeforeItsFirstFrameRunsNothing();

private:
    TestEnvironment m_environment;
};

void TestSoundLibraries::aLibraryThatCannotBeLoadedIsAClearError_data()
{
    // The rows wrap their lambdas explicitly, because the value streamed into a row must have
    // exactly the column's type, and a bare lambda has its own.
    QTest::addColumn<std::function<void()>>("load");
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<QString>("expectedPart");

    // clang-format off
    QTest::newRow("SDL missing") << std::function<void()>([] { SdlLibrary::load("libtunewren-absent-sdl.so.0"); }) << "No sound device: the sound library \"libtunewren-absent-sdl.so.0\" cannot be loaded (" << "libtunewren-absent-sdl.so.0";
    QTest::newRow("libsndfile missing") << std::function<void()>([] { SndfileLibrary::load("libtunewren-absent-sndfile.so.1"); }) << "Cannot play sound files: the sound library \"libtunewren-absent-sndfile.so.1\" " "cannot be loaded (" << "libtunewren-absent-sndfile.so.1";
    // The C library loads, but has none of the functions: the first one missing is named.
    QTest::newRow("SDL without its functions") << std::function<void()>([] { SdlLibrary::load("libc.so.6"); }) << "No sound device: the sound library \"libc.so.6\" has no SDL_SetHint" << "SDL_SetHint";
    QTest::newRow("libsndfile without its functions") << std::function<void()>([] { SndfileLibrary::load("libc.so.6"); }) << "Cannot play sound files: the sound library \"libc.so.6\" has no sf_open_fd" << "sf_open_fd";
    // clang-format on
}

void TestSoundLibraries::aLibraryThatCannotBeLoadedIsAClearError()
{
    QFETCH(std::function<void()>, load);
    QFETCH(QString, expectedStart);
    QFETCH(QString, expectedPart);

    // The result is empty when nothing was thrown. A failed QVERIFY2 returns from the test, so the
    // dereferences further down always have a message.
    const auto message = thrownMessage<EMCIDeviceError>(load);
    QVERIFY2(message.has_value(), "a library that cannot be loaded must raise an error");
    QVERIFY2(message->startsWith(expectedStart), qPrintable(*message));
    QVERIFY(message->contains(expectedPart));
    QVERIFY2(!message->endsWith(u'.'), "the error box adds the full stop");
}

void TestSoundLibraries::theFunctionsAreTheLibrarysOwn()
{
    // This test links both libraries, so the loaded copy is the very one it calls.
    const SdlLibrary &sdl = SdlLibrary::get();
    QVERIFY(sdl.SDL_OpenAudioDevice == &::SDL_OpenAudioDevice);
    QVERIFY(sdl.SDL_SemWait == &::SDL_SemWait);
    QCOMPARE(&SdlLibrary::get(), &sdl);
    const SndfileLibrary &sndfile = SndfileLibrary::get();
    QVERIFY(sndfile.sf_open_fd == &::sf_open_fd);
    QVERIFY(sndfile.sf_close == &::sf_close);
    // Calls through the loaded pointer as well as comparing addresses; sf_strerror accepts null,
    // so no sound file has to be opened.
    QCOMPARE(
        QString::fromUtf8(sndfile.sf_strerror(nullptr)), QString::fromUtf8(::sf_strerror(nullptr)));
}

void TestSoundLibraries::theActionWaitsForTheFirstFrame()
{
    QWidget window;
    window.resize(200, 100);
    int runs = 0;
    afterFirstFrame(&window, [&runs] { ++runs; });

    // More turns of the event loop than the action waits after a frame.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    // The window has not been shown yet, so the turns above must leave the count at 0.
    QCOMPARE(runs, 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Retries, since the action may run some turns after the window is exposed.
    QTRY_COMPARE(runs, 1);
    // Repainting and showing again must not run the action twice: the count stays 1.
    window.update();
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
}

void TestSoundLibraries::aWindowGoneBeforeItsFirstFrameRunsNothing()
{
    // Declared outside the inner scope so that the lambda's reference would still be valid if the
    // action ran late.
    int runs = 0;
    {
        auto window = std::make_unique<QWidget>();
        afterFirstFrame(window.get(), [&runs] { ++runs; });
    }
    // Another window's frame must not set off the action left by the destroyed one.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.repaint();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestSoundLibraries)
#include "tst_soundlibraries.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window leaves the sound device alone until it has shown its first frame, then
// opens it in the background, so that a first click finds it ready.
#include "app/mainform/MainForm.h"
#include "platform/audio/player/AudioOutput.h"
#include "support/MainFormFixture.h"

#include <QTest>

namespace {

constexpr int kOpenTimeoutMs = 5000;

} // namespace

class TestMainFormSoundDevice : public MainFormFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void deviceOpensAfterTheFirstFrame();
};

void TestMainFormSoundDevice::init()
{
    createEnvironment();
}

void TestMainFormSoundDevice::cleanup()
{
    tearDown();
}

void TestMainFormSoundDevice::deviceOpensAfterTheFirstFrame()
{
    AudioOutput &output = AudioOutput::instance();
    QVERIFY(!output.isDeviceOpen());
    openMainForm();
    // The device must stay closed however long the window takes to appear.
    QTest::qWait(200); // nothing to wait for: a while of events stands for the window's delay
    QVERIFY2(!output.isDeviceOpen(), "the device was opened before the window showed");

    QVERIFY(showMainForm());
    QTRY_VERIFY_WITH_TIMEOUT(output.isDeviceOpen(), kOpenTimeoutMs);
}

QTEST_MAIN(TestMainFormSoundDevice)
#include "tst_mainformsounddevice.moc"

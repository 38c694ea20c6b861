// SPDX-License-Identifier: GPL-3.0-or-later
// A click gives sound at a real sound server: PipeWire with its PulseAudio front end and a
// null sink, started in private folders by bench/with_soundserver.sh, whose monitor is
// recorded while the main window plays a file. The other tests use SDL's test drivers;
// this one proves the way to a real sink. Timings are the benchmark's business, not this.
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "support/MainFormFixture.h"
#include "support/WavFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kExitNoSoundServer = 77; // the script's answer when PipeWire is missing

QString script()
{
    // The tests' data folder is tests/data of the source tree.
    return QDir(qEnvironmentVariable("TUNEWREN_TEST_DATA"))
        .absoluteFilePath(QStringLiteral("../../bench/with_soundserver.sh"));
}

} // namespace

class TestSoundServer : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void clickSoundsAtTheSink();
    void clickSoundsAtTheSinkProbe();
};

void TestSoundServer::clickSoundsAtTheSink()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pipewire")).isEmpty())
        QSKIP("PipeWire is not installed (scripts/install-deps.sh installs it)");
    // The sound device is process-wide and SDL picks its driver once: the probe runs in a
    // process of its own, inside the private sound server.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TUNEWREN_SOUNDSERVER_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("bash"),
        { script(), QCoreApplication::applicationFilePath(),
            QStringLiteral("clickSoundsAtTheSinkProbe") });
    QVERIFY(probe.waitForFinished(120000));
    const QByteArray output = probe.readAll();
    if (probe.exitCode() == kExitNoSoundServer)
        QSKIP(output.constData());
    QVERIFY2(
        probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, output.constData());
}

void TestSoundServer::clickSoundsAtTheSinkProbe()
{
    if (qEnvironmentVariableIsEmpty("TUNEWREN_SOUNDSERVER_PROBE"))
        QSKIP("runs only in the process clickSoundsAtTheSink starts");
    createEnvironment();
    // A fifth of a second of the never-silent test signal.
    QVERIFY(!WavFixture::writeSignal(m_env->path() + QStringLiteral("/tone.wav"),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 8820)
                 .isEmpty());
    const QString recording = m_env->path() + QStringLiteral("/monitor.raw");
    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
        { QStringLiteral("--device=tunewren_null.monitor"), QStringLiteral("--format=float32le"),
            QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"), QStringLiteral("--raw"),
            recording });
    QVERIFY2(recorder.waitForStarted(), qPrintable(recorder.errorString()));

    openMainForm();
    QVERIFY(showMainForm());
    QCOMPARE(m_form->FileListBox1->Count(), 1);
    QSignalSpy notices(m_form->MediaPlayer1, &TMediaPlayer::Notify);
    QTest::mouseClick(m_form->FileListBox1->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));
    QVERIFY(notices.wait(10000));

    // The sound has left the device; wait until the monitor's recording holds it.
    auto loudest = [&] {
        QFile file(recording);
        if (!file.open(QIODevice::ReadOnly))
            return 0.0f;
        const QByteArray bytes = file.readAll();
        std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        float peak = 0.0f;
        for (float sample : samples)
            peak = std::max(peak, std::fabs(sample));
        return peak;
    };
    QTRY_VERIFY_WITH_TIMEOUT(loudest() > 0.01f, 10000);
    recorder.terminate();
    recorder.waitForFinished(5000);
    tearDown();
}

QTEST_MAIN(TestSoundServer)
#include "tst_soundserver.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Space (stop) in the main window while the playing file's read is blocked on a file system
// that stopped answering (tests/stallfs), beside the same Space while a file on a working
// disk plays: the time from the key to a window that answers again (the key handled and
// a posted event run). bench/run_stalledstop.sh runs it as root.
//
//   bench_stalledstop ROUNDS
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/Application.h"
#include "support/StallingMount.h"
#include "support/TestEnvironment.h"
#include "support/WavFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kStallOffset = 256 * 1024;
constexpr long long kBigFrames = 5'000'000; // 20 MB

// Microseconds from Space to the first posted event the window runs afterwards.
double spaceToResponsive(TMainForm &form)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(form.FileListBox1, Qt::Key_Space);
    bool answered = false;
    QTimer::singleShot(0, &form, [&] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1000.0;
}

void report(const char *what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %8.1f us, max %8.1f us (%zu rounds)\n", what, times[times.size() / 2],
        times.back(), times.size());
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    TApplication::initializeLook();
    TestEnvironment env;
    QTemporaryDir source;
    const QString big = QStringLiteral("big.wav");
    if (WavFixture::writeSignal(
            source.filePath(big), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, kBigFrames)
            .isEmpty()
        || WavFixture::writeSignal(
            QDir(env.path()).filePath(big), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, kBigFrames)
               .isEmpty()) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }
    const QString stalled = env.createFolder(QStringLiteral("stalled"));
    StallingMount mount(source.path(), stalled, kStallOffset);
    if (!mount.isMounted()) {
        std::fprintf(stderr, "not measured: %s\n", qPrintable(mount.whyNot()));
        return 2;
    }

    const auto measure = [&](const QString &folder, bool waitForBlock) {
        QDir::setCurrent(folder);
        TMainForm form;
        TApplication::setMainForm(&form);
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) {
            form.FileListBox1->selectName(big);
            form.FileListBox1Click(form.FileListBox1);
            if (waitForBlock) {
                // Each play's decoder reaches the offset about a second in, and stays.
                (void)QTest::qWaitFor([&] { return mount.readBlocked(); }, 15000);
                QTest::qWait(1500); // Space is timed against a read that has stayed stuck
            } else {
                QTest::qWait(300); // a play well under way, as a listener stops it
            }
            times.push_back(spaceToResponsive(form));
        }
        return times;
    };
    report("Space, file on a working disk (peer)", measure(env.path(), false));
    report("Space, the playing file's read blocked", measure(stalled, true));
    return 0;
}

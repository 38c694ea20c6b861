// SPDX-License-Identifier: GPL-3.0-or-later
// How a storm of new files in the shown folder weighs on the main window: the real window
// shows a folder while a writer thread, standing in for another program, writes small WAV
// files into it. A 10 ms timer on the window's thread records how late each of its ticks
// comes; the worst and the 99th percentile lateness say how long the window could not
// answer. Run with the folder watch on and, as the peer, off (the same window that never
// re-reads by itself). Prints one line of key=value pairs.
//
//   bench_folderstorm [--no-watch] [--files N] [--existing N] [--pace-us N]
//
// --files: files the writer writes (1000); --existing: WAV files in the folder beforehand
// (0); --pace-us: pause between two files (0: as fast as the disk takes them).
#include "app/mainform/MainForm.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/Application.h"
#include "support/NativeFiles.h"
#include "support/WavFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kTickMs = 10;
// Long enough for the last burst to settle and be read after the writer has ended.
constexpr int kAfterWritingMs = 1500;

struct Options {
    bool watch = true;
    int files = 1000;
    int existing = 0;
    int paceUs = 0;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const int value = i + 1 < arguments.size() ? arguments.at(i + 1).toInt() : 0;
        if (argument == QLatin1String("--no-watch"))
            options.watch = false;
        else if (argument == QLatin1String("--files"))
            options.files = value, ++i;
        else if (argument == QLatin1String("--existing"))
            options.existing = value, ++i;
        else if (argument == QLatin1String("--pace-us"))
            options.paceUs = value, ++i;
    }
    return options;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return NativeFiles::write(QFile::encodeName(path), bytes);
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(share * double(values.size())));
    return values[at];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const Options options = parse(QCoreApplication::arguments());
    TApplication::setTitle(QStringLiteral("Tunewren"));

    QTemporaryDir scratch;
    const QString folder = scratch.path() + QStringLiteral("/shown");
    QDir().mkpath(folder);
    const QByteArray wav = WavFixture::shortWavBytes();
    for (int i = 0; i < options.existing; ++i)
        writeFile(folder + QStringLiteral("/old%1.wav").arg(i, 6, 10, QLatin1Char('0')), wav);
    QDir::setCurrent(folder);

    TMainForm window;
    TApplication::setMainForm(&window);
    window.DirectoryListBox1->followChanges(options.watch);
    window.show();
    QCoreApplication::processEvents();
    const int listedBefore = window.FileListBox1->Count();
    // In the middle of a long list, as a user auditioning would be.
    window.FileListBox1->setItemIndex(listedBefore / 2);

    int rereads = 0;
    QObject::connect(
        window.DirectoryListBox1, &TDirectoryListBox::refreshed, [&rereads] { ++rereads; });

    std::atomic<bool> writing { true };
    std::atomic<qint64> writeNs { 0 };
    std::thread writer([&] {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < options.files; ++i) {
            writeFile(folder + QStringLiteral("/new%1.wav").arg(i, 6, 10, QLatin1Char('0')), wav);
            if (options.paceUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(options.paceUs));
        }
        writeNs.store(clock.nsecsElapsed());
        writing.store(false);
    });

    std::vector<double> lateMs;
    QElapsedTimer sinceTick;
    QElapsedTimer sinceWriterEnd;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(kTickMs);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        lateMs.push_back(std::max(0.0, double(sinceTick.nsecsElapsed()) / 1e6 - kTickMs));
        sinceTick.start();
        if (writing.load())
            return;
        if (!sinceWriterEnd.isValid())
            sinceWriterEnd.start();
        else if (sinceWriterEnd.elapsed() >= kAfterWritingMs)
            QCoreApplication::quit();
    });
    sinceTick.start();
    ticks.start();
    app.exec();
    writer.join();

    const QString kept = window.FileListBox1->Item(window.FileListBox1->ItemIndex());
    std::printf("watch=%s files=%d existing=%d pace_us=%d write_ms=%.1f ticks=%zu "
                "late_p99_ms=%.2f late_max_ms=%.2f rereads=%d listed=%d selection_kept=%s\n",
        options.watch ? "on" : "off", options.files, options.existing, options.paceUs,
        double(writeNs.load()) / 1e6, lateMs.size(), percentile(lateMs, 0.99),
        percentile(lateMs, 1.0), rereads, window.FileListBox1->Count(),
        listedBefore == 0
                || kept
                    == QStringLiteral("old%1.wav").arg(listedBefore / 2, 6, 10, QLatin1Char('0'))
            ? "yes"
            : "no");
    return 0;
}

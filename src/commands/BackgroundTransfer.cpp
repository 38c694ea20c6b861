// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/BackgroundTransfer.h"

#include "commands/ProgressForm.h"
#include "platform/files/CopyProgress.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace {

// How often the window's thread looks whether the work has ended.
constexpr int kWatchMs = 10;

} // namespace

// A thread per run, not a pool: a new thread starts with the file rights of the one that
// made it, so the work meets the same permissions as the command that asked for it.
bool BackgroundTransfer::run(QWidget *owner, const QString &caption, const QString &fileName,
    const std::function<void(CopyProgress &)> &work)
{
    CopyProgress progress;
    std::exception_ptr failure;
    bool finished = false; // touched on this thread only
    QPointer<TProgressForm> window;
    QEventLoop loop;
    QObject relay; // receives the worker's news on this thread

    std::atomic<bool> workDone { false };

    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        workDone.store(true, std::memory_order_release);
    });

    // This thread looks for the worker's end rather than have the worker post it here: a
    // functor posted across threads is handed over inside Qt's event queue, under locks the
    // thread checker cannot see, so it could not tell a real race on this function's state
    // from that hand-over. A look every few milliseconds costs nothing beside a copy.
    QTimer watch;
    watch.setInterval(kWatchMs);
    QObject::connect(&watch, &QTimer::timeout, &relay, [&] {
        if (!workDone.load(std::memory_order_acquire))
            return;
        watch.stop();
        finished = true;
        if (window) {
            window->setModalResult(mrOk);
            window->closeIfResultSet();
        }
        loop.quit();
    });
    watch.start();

    QTimer::singleShot(kQuietMs, &relay, [&] {
        if (finished)
            return;
        TProgressForm form(owner, caption, fileName, progress);
        window = &form;
        // Cancel, Escape and the close box all end the window with another result.
        if (form.ShowModal() != mrOk)
            progress.cancelled = true;
    });
    // What the user does meanwhile waits (the progress window, once up, takes it), so no
    // other command can start while this one runs.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return progress.cancelled;
}

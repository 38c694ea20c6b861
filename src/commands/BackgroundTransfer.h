// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;
struct CopyProgress;

/// Runs a copy, a move, a rename (which may cross volumes) or a delete on a thread of its
/// own, so that the window stays alive even when the file's share stops answering: the
/// event loop goes on (painting, timers; the user's input waits), and once the work has
/// taken longer than QuietMs a modal TProgressForm shows how far it is and offers Cancel.
class BackgroundTransfer {
public:
    /// Work shorter than this shows no window at all.
    static constexpr int kQuietMs = 500;

    /// Runs @p work, which reports to and is cancelled through the CopyProgress it gets,
    /// and returns once it has ended. An exception it raises is raised again here, on the
    /// calling thread. Returns whether the user cancelled.
    static bool run(QWidget *owner, const QString &caption, const QString &fileName,
        const std::function<void(CopyProgress &)> &work);
};

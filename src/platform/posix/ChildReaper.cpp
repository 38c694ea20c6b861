// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/ChildReaper.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <sys/wait.h>

namespace {

// Ended children are collected by waitpid() calls that never wait: once directly in adopt(), then
// from a timer for those still running. One shared reaper, made on first need and owned by the
// application object, holds the remaining pids. Its timer stops when the list runs empty and
// starts again with the next adoption.
constexpr int kPollMilliseconds = 1000;

QPointer<ChildReaper> g_reaper;

} // namespace

ChildReaper::ChildReaper(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(kPollMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &ChildReaper::poll);
}

bool ChildReaper::reapIfEnded(pid_t pid)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    // 0 means still running; -1, such as ECHILD for a pid collected before, counts as ended, or it
    // would be polled forever.
    return result != 0;
}

void ChildReaper::adopt(const std::vector<pid_t> &pids)
{
    std::vector<pid_t> running;
    std::copy_if(pids.begin(), pids.end(), std::back_inserter(running),
        [](pid_t pid) { return !reapIfEnded(pid); });
    // Without an application there is no event loop to poll from; the system then
    // collects them when this program ends.
    if (running.empty() || !QCoreApplication::instance())
        return;
    if (!g_reaper)
        g_reaper = new ChildReaper(QCoreApplication::instance());
    g_reaper->m_pids.insert(g_reaper->m_pids.end(), running.begin(), running.end());
    g_reaper->m_timer.start();
}

void ChildReaper::poll()
{
    std::erase_if(m_pids, [](pid_t pid) { return reapIfEnded(pid); });
    if (m_pids.empty())
        m_timer.stop();
}

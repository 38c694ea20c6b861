// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FolderPoller.h"

#include "platform/posix/EventCounter.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/MutexLocker.h"

#include <QSocketNotifier>

#include <chrono>
#include <condition_variable>
#include <thread>

/// What the poller's thread shares with the user-interface thread. The thread holds it too,
/// so that it may outlive the poller while a look at a hung folder has not come back.
struct FolderPoller::Shared {
    Mutex mutex;
    std::condition_variable_any wake;
    std::map<QByteArray, FileStamp> folders GUARDED_BY(mutex); // with the stamp last seen
    bool quit GUARDED_BY(mutex) = false;
    /// Written by the thread once per round that saw a change; made before it starts.
    EventCounter news;
};

FolderPoller::FolderPoller(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    if (m_shared->news.open()) {
        m_news = new QSocketNotifier(m_shared->news.descriptor(), QSocketNotifier::Read, this);
        connect(m_news, &QSocketNotifier::activated, this, &FolderPoller::takeNews);
    }
}

FolderPoller::~FolderPoller()
{
    {
        MutexLocker lock(m_shared->mutex);
        m_shared->quit = true;
    }
    m_shared->wake.notify_all();
}

void FolderPoller::poll(std::map<QByteArray, FileStamp> folders)
{
    if (!m_news)
        return; // without a descriptor to hand news over there is nobody to tell
    const bool any = !folders.empty();
    {
        MutexLocker lock(m_shared->mutex);
        m_shared->folders = std::move(folders);
    }
    m_shared->wake.notify_all();
    if (any && !m_started) {
        m_started = true;
        // Not joined: a look at a folder on a share that hangs may take any time, and the
        // window that closes must not wait for it. The thread quits once it is back.
        std::thread([shared = m_shared] { run(shared); }).detach();
    }
}

void FolderPoller::run(const std::shared_ptr<Shared> &shared)
{
    const auto interval = std::chrono::milliseconds(kIntervalMs);
    MutexLocker lock(shared->mutex);
    while (!shared->quit) {
        if (shared->folders.empty()) {
            shared->wake.wait(lock);
            continue;
        }
        shared->wake.wait_for(lock, interval);
        if (shared->quit)
            break;
        const std::map<QByteArray, FileStamp> before = shared->folders;
        lock.unlock();
        std::map<QByteArray, FileStamp> now;
        for (const auto &entry : before)
            now.emplace(entry.first, FileStamp::of(entry.first));
        lock.lock();
        bool changed = false;
        for (auto &[folder, stamp] : shared->folders) {
            const auto was = before.find(folder);
            const auto seen = now.find(folder);
            // A folder given anew meanwhile is compared against its new stamp next time.
            if (was == before.end() || seen == now.end() || !(was->second == stamp))
                continue;
            if (!(seen->second == stamp)) {
                stamp = seen->second;
                changed = true;
            }
        }
        if (changed) {
            shared->news.post();
        }
    }
}

void FolderPoller::takeNews()
{
    m_shared->news.take();
    Q_EMIT changed();
}

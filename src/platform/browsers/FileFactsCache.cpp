// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FileFactsCache.h"

#include "platform/audio/analysis/FileFacts.h"
#include "platform/audio/analysis/FileFactsText.h"
#include "platform/names/NativeName.h"
#include "platform/posix/EventCounter.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/MutexLocker.h"

#include <QSocketNotifier>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

/// What the reading threads share with the user-interface thread. Each thread holds it
/// too, so that one stuck on a hung file may outlive the cache.
struct FileFactsCache::Shared {
    Mutex mutex;
    std::vector<Result> done GUARDED_BY(mutex);
    /// Written by a thread when it has put a result in done; made before any starts.
    EventCounter news;
};

FileFactsCache::FileFactsCache(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_clock.start();
    if (m_shared->news.open()) {
        m_news = new QSocketNotifier(m_shared->news.descriptor(), QSocketNotifier::Read, this);
        connect(m_news, &QSocketNotifier::activated, this, &FileFactsCache::takeResults);
    }
}

// The threads still reading are left to finish on their own: their results go to the
// shared state, which the last of them lets go of.
FileFactsCache::~FileFactsCache() = default;

QString FileFactsCache::text(const QString &path)
{
    const auto entry = m_entries.find(path);
    const bool known = entry != m_entries.end();
    if (known)
        entry->lastUse = ++m_useClock;
    const bool fresh = known && m_clock.elapsed() - entry->checkedMs < kFreshMs;
    // Without a descriptor to hand results over there is nobody to tell.
    if (m_news && !fresh && !m_busy.contains(path)) {
        m_busy.insert(path);
        m_waiting.push_back(Job { path, known ? std::optional(entry->stamp) : std::nullopt });
        if (int(m_waiting.size()) > kMaxWaiting) {
            // The pointer has moved on long since from the file wished for first.
            m_busy.remove(m_waiting.front().path);
            m_waiting.pop_front();
        }
        startWaiting();
    }
    return known ? entry->text : QString();
}

FileFactsCache::Result FileFactsCache::run(const Job &job)
{
    Result result;
    result.path = job.path;
    result.stamp = FileStamp::of(NativeName::toNative(job.path));
    if (job.known && result.stamp.error == 0 && *job.known == result.stamp) {
        result.unchanged = true;
        return result;
    }
    result.text = fileFactsText(gatherFileFacts(job.path));
    return result;
}

void FileFactsCache::startWaiting()
{
    while (m_reading < kMaxReaders && !m_waiting.empty()) {
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_reading;
        // Detached, never joined: a read on a file system that stopped answering may never
        // come back, and neither the window nor the program's end waits for it.
        std::thread([shared = m_shared, job = std::move(job)] {
            Result result = run(job);
            {
                MutexLocker lock(shared->mutex);
                shared->done.push_back(std::move(result));
            }
            shared->news.post();
        }).detach();
    }
}

void FileFactsCache::takeResults()
{
    m_shared->news.take();
    std::vector<Result> done;
    {
        MutexLocker lock(m_shared->mutex);
        done.swap(m_shared->done);
    }
    QStringList changed;
    for (Result &result : done) {
        --m_reading;
        m_busy.remove(result.path);
        const auto kept = m_entries.find(result.path);
        if (result.unchanged && kept == m_entries.end())
            continue; // let go of meanwhile: the next wish reads it again
        Entry &entry = kept != m_entries.end() ? *kept : m_entries[result.path];
        entry.checkedMs = m_clock.elapsed();
        entry.lastUse = ++m_useClock;
        if (result.unchanged)
            continue;
        entry.stamp = result.stamp;
        if (entry.text != result.text) {
            entry.text = std::move(result.text);
            changed << result.path;
        }
    }
    evictBeyondCapacity();
    startWaiting();
    for (const QString &path : std::as_const(changed))
        Q_EMIT factsChanged(path);
}

void FileFactsCache::evictBeyondCapacity()
{
    while (m_entries.size() > kCapacity) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_entries.erase(oldest);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FileStamp.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

class QSocketNotifier;

/// The facts' text (fileFactsText()) of the files the user points at, read off the
/// user-interface thread and kept for a while. Asking never waits: the answer is what is
/// known now, and factsChanged() says when more is known. Each read runs on a thread of its
/// own, detached, so that a file on a share that stopped answering holds up only itself;
/// a file already known is looked at again (its size and time, on that thread too) and
/// read anew when it changed.
class FileFactsCache : public QObject {
    Q_OBJECT
public:
    /// Files kept; the one unused longest goes first.
    static constexpr int kCapacity = 300;
    /// Reads under way at once; more wait their turn, the oldest wish dropped first.
    static constexpr int kMaxReaders = 8;
    static constexpr int kMaxWaiting = 64;
    /// A file looked at this recently is not looked at again.
    static constexpr int kFreshMs = 1000;

    explicit FileFactsCache(QObject *parent = nullptr);
    ~FileFactsCache() override;

    /// The text for the file at @p path as last read, empty when not known yet; starts a
    /// look at the file unless one is under way or the last was a moment ago.
    QString text(const QString &path);

Q_SIGNALS:
    /// The text for @p path is new or different.
    void factsChanged(const QString &path);

private:
    struct Job {
        QString path;
        std::optional<FileStamp> known;
    };
    struct Result {
        QString path;
        FileStamp stamp;
        bool unchanged = false;
        QString text;
    };
    struct Entry {
        FileStamp stamp;
        QString text;
        qint64 checkedMs = 0;
        quint64 lastUse = 0;
    };
    struct Shared;

    static Result run(const Job &job);
    void startWaiting();
    void takeResults();
    void evictBeyondCapacity();

    std::shared_ptr<Shared> m_shared;
    QSocketNotifier *m_news = nullptr;
    QHash<QString, Entry> m_entries;
    QSet<QString> m_busy; // waiting or being read
    std::deque<Job> m_waiting;
    int m_reading = 0;
    quint64 m_useClock = 0;
    QElapsedTimer m_clock;
};

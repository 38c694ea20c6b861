// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FolderWatch.h"

#include "platform/browsers/FolderPoller.h"
#include "platform/files/FileStamp.h"
#include "platform/files/PathKind.h"
#include "platform/names/NativeName.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The entries of the folder: made, removed, renamed in, out or within, their rights
// changed; and the folder itself going away, which ends the watch.
constexpr std::uint32_t kNoticesAsked
    = IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// After these the watch no longer stands for the folder of that path: it was removed,
// moved elsewhere, or its volume unmounted (the kernel then drops the watch itself).
constexpr std::uint32_t kWatchEnds = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

bool isSameFolder(const PathKind &now, quint64 device, quint64 inode)
{
    return now.kind == PathKind::Folder && now.device == device && now.inode == inode;
}

} // namespace

FolderWatch::FolderWatch(QObject *parent)
    : QObject(parent)
    , m_notices(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FolderWatch::timeUp);
    // Without an instance (the system's limit of them used up) every folder is looked at.
    if (m_notices.isOpen()) {
        m_noticeReady = new QSocketNotifier(m_notices.get(), QSocketNotifier::Read, this);
        connect(m_noticeReady, &QSocketNotifier::activated, this, &FolderWatch::readNotices);
    }
}

// Closing the instance drops every watch at once.
FolderWatch::~FolderWatch() = default;

void FolderWatch::watch(const QStringList &folders)
{
    std::vector<QString> gone;
    for (const auto &[folder, watched] : m_folders) {
        const bool same = folders.contains(folder) && (watched.descriptor >= 0 || watched.polled)
            && isSameFolder(PathKind::of(folder), watched.device, watched.inode);
        if (!same)
            gone.push_back(folder);
    }
    for (const QString &folder : gone)
        unwatch(folder);

    for (const QString &folder : folders) {
        if (m_folders.count(folder))
            continue;
        const PathKind kind = PathKind::of(folder);
        if (kind.kind != PathKind::Folder)
            continue;
        Watched watched;
        watched.device = kind.device;
        watched.inode = kind.inode;
        if (!m_notices.isOpen()) {
            watched.polled = true;
        } else {
            watched.descriptor = ::inotify_add_watch(
                m_notices.get(), NativeName::toNative(folder).constData(), kNoticesAsked);
            // Past the system's limit of watches the folder is looked at instead; one we may
            // not read cannot be listed either, and stays as it was.
            if (watched.descriptor < 0 && errno != ENOSPC && errno != ENOMEM)
                continue;
            watched.polled = watched.descriptor < 0;
        }
        m_folders.emplace(folder, watched);
    }
    pollUnwatchable();
}

QStringList FolderWatch::watched() const
{
    QStringList folders;
    for (const auto &[folder, watched] : m_folders) {
        if (watched.descriptor >= 0 || watched.polled)
            folders.append(folder);
    }
    return folders;
}

QStringList FolderWatch::polled() const
{
    QStringList folders;
    for (const auto &[folder, watched] : m_folders) {
        if (watched.polled)
            folders.append(folder);
    }
    return folders;
}

void FolderWatch::setHold(std::function<bool()> held)
{
    m_held = std::move(held);
}

void FolderWatch::forgetPending()
{
    m_timer.stop();
    m_firstChange.invalidate();
}

void FolderWatch::unwatch(const QString &folder)
{
    const auto found = m_folders.find(folder);
    if (found == m_folders.end())
        return;
    const int descriptor = found->second.descriptor;
    m_folders.erase(found);
    // Two paths of one folder (a bind mount) share the kernel's watch.
    const bool shared = std::any_of(m_folders.begin(), m_folders.end(),
        [descriptor](const auto &entry) { return entry.second.descriptor == descriptor; });
    if (descriptor >= 0 && !shared)
        ::inotify_rm_watch(m_notices.get(), descriptor);
}

void FolderWatch::pollUnwatchable()
{
    std::map<QByteArray, FileStamp> looked;
    for (const auto &[folder, watched] : m_folders) {
        if (watched.polled) {
            const QByteArray native = NativeName::toNative(folder);
            // Taken now, just after the lists read the folder, so that a change made while
            // the thread is still to look is not taken for the way it always was.
            looked.emplace(native, FileStamp::of(native));
        }
    }
    if (looked.empty() && !m_poller)
        return;
    if (!m_poller) {
        m_poller = new FolderPoller(this);
        connect(m_poller, &FolderPoller::changed, this, &FolderWatch::noteChange);
    }
    m_poller->poll(std::move(looked));
}

void FolderWatch::readNotices()
{
    bool anything = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_notices.get(), buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t at = 0; at < length;) {
            const auto *notice = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + notice->len);
            anything = true;
            if (!(notice->mask & kWatchEnds))
                continue;
            for (auto &entry : m_folders) {
                if (entry.second.descriptor != notice->wd)
                    continue;
                // A folder moved away would still be watched where it went.
                if (notice->mask & IN_MOVE_SELF)
                    ::inotify_rm_watch(m_notices.get(), notice->wd);
                // The next watch() finds what stands at that path now.
                entry.second.descriptor = -1;
            }
        }
    }
    if (anything)
        noteChange();
}

void FolderWatch::noteChange()
{
    if (!m_firstChange.isValid())
        m_firstChange.start();
    // Each change of a burst pushes the re-read back, but never past the longest wait, so
    // that a program writing without a pause still sees the list follow it.
    const qint64 left = kLongestWaitMs - m_firstChange.elapsed();
    m_timer.start(int(std::clamp<qint64>(left, 0, kSettleMs)));
}

void FolderWatch::timeUp()
{
    if (!m_firstChange.isValid())
        return;
    if (m_held && m_held()) {
        m_timer.start(kHeldRetryMs);
        Q_EMIT held();
        return;
    }
    m_firstChange.invalidate();
    Q_EMIT changed();
}

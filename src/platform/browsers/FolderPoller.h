// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FileStamp.h"

#include <QByteArray>
#include <QObject>

#include <map>
#include <memory>

class QSocketNotifier;

/// Looks at a few folders about once a second and says when one of them changed: the
/// stand-in for the kernel's notices on a folder it will not watch (its watch limit used
/// up). The looking runs on a thread of its own, so that a folder on a share that hangs
/// never stops the window; the thread never touches a widget, and hands its news over
/// through a descriptor.
class FolderPoller : public QObject {
    Q_OBJECT
public:
    /// How long the thread waits between two looks.
    static constexpr int kIntervalMs = 1000;

    explicit FolderPoller(QObject *parent = nullptr);
    ~FolderPoller() override;

    /// Looks at exactly these folders (native names) from now on, each compared first
    /// against the stamp given, taken when its list was read.
    void poll(std::map<QByteArray, FileStamp> folders);

Q_SIGNALS:
    /// At least one folder looked different from the time before.
    void changed();

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared);
    void takeNews();

    std::shared_ptr<Shared> m_shared;
    QSocketNotifier *m_news = nullptr;
    bool m_started = false;
};

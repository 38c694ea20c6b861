// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/volumes/Volume.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

/// One line of the kernel's mount table (/proc/self/mountinfo).
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    QString root; ///< the folder of the file system that is mounted here
    QString mountPoint;
    QString fsType;
    QString source; ///< the device, or the share for network file systems
};

/// Turns the kernel's mount table into the volumes a user browses.
class MountTable {
public:
    /// What the mount table itself does not say about a mounted device.
    struct DeviceFacts {
        std::function<bool(const MountEntry &)> isRemovable;
        std::function<QString(const MountEntry &)> labelOf;
    };

    /// Parses mountinfo text; escaped characters ("\040" for a blank) are restored.
    static QList<MountEntry> parse(const QByteArray &mountInfo);
    /// The browsable volumes among @p entries, in path order. Pseudo file systems and the
    /// system's own places are left out; "/" is always there.
    static QList<Volume> volumes(const QList<MountEntry> &entries, const DeviceFacts &facts);
    /// The volumes of this system now. Reads only kernel tables, never a medium.
    static QList<Volume> read();
    /// Index in @p volumes of the one with the longest mount point holding @p folder, or -1.
    static int indexHolding(const QList<Volume> &volumes, const QString &folder);
};

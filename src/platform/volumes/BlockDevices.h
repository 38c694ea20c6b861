// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

struct MountEntry;

/// Facts about the block devices behind mounts, taken from sysfs and udev's links in
/// /dev/disk, never from the media themselves.
class BlockDevices {
public:
    /// Collects the volume labels that udev knows.
    BlockDevices();

    /// Whether the kernel calls the device (or, for a partition, its disk) removable.
    bool isRemovable(const MountEntry &entry) const;
    /// The volume label of the device; empty when it has none.
    QString labelOf(const MountEntry &entry) const;

private:
    QHash<quint64, QString> m_labels;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volumes/MountTable.h"

#include "platform/files/FolderPath.h"
#include "platform/names/NativeName.h"
#include "platform/volumes/BlockDevices.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace {

QSet<QString> namesOf(std::initializer_list<const char *> names)
{
    QSet<QString> set;
    for (const char *name : names)
        set.insert(QLatin1String(name));
    return set;
}

// Names are matched whole and in exact case, and FUSE mounts carry their subtype, so "fuse.sshfs"
// has to be listed in full. The set is built on the first call and shared by later ones.
const QSet<QString> &networkTypes()
{
    static const QSet<QString> types = namesOf({
        "nfs",
        "nfs4",
        "cifs",
        "smb3",
        "smbfs",
        "ncpfs",
        "afs",
        "9p",
        "ceph",
        "glusterfs",
        "lustre",
        "davfs",
        "fuse.sshfs",
        "fuse.rclone",
        "fuse.s3fs",
        "fuse.glusterfs",
        "fuse.davfs2",
        "fuse.curlftpfs",
    });
    return types;
}

const QSet<QString> &diskTypes()
{
    // File systems of disks whose device number the kernel does not always show (btrfs,
    // zfs and fuseblk mounts carry an anonymous 0:N).
    static const QSet<QString> types = namesOf({
        "ext2",
        "ext3",
        "ext4",
        "xfs",
        "btrfs",
        "vfat",
        "msdos",
        "exfat",
        "ntfs",
        "ntfs3",
        "fuseblk",
        "f2fs",
        "zfs",
        "jfs",
        "reiserfs",
        "hfs",
        "hfsplus",
        "apfs",
        "bcachefs",
        "nilfs2",
    });
    return types;
}

// Block-backed but not something to browse: application images and overlay layers.
const QSet<QString> &imageTypes()
{
    static const QSet<QString> types = namesOf({ "squashfs", "overlay", "erofs" });
    return types;
}

// Places that belong to the system rather than to its users, even when a real file
// system is mounted there.
bool isSystemPlace(const QString &mountPoint)
{
    static const QStringList places = {
        QStringLiteral("/proc"),
        QStringLiteral("/sys"),
        QStringLiteral("/dev"),
        QStringLiteral("/run"),
        QStringLiteral("/boot"),
        QStringLiteral("/snap"),
        QStringLiteral("/var/lib"),
        QStringLiteral("/var/snap"),
        QStringLiteral("/etc"),
    };
    // Has to be asked before the list is searched: "/run" is in it and would take "/run/media/usb"
    // for a system place.
    if (FolderPath::isWithin(mountPoint, QStringLiteral("/run/media")))
        return false; // where udisks mounts removable media on some systems
    return std::any_of(places.begin(), places.end(),
        [&](const QString &place) { return FolderPath::isWithin(mountPoint, place); });
}

// Goes by the type name first, and by the device number only for types no set lists: an unlisted
// type on 8:1 counts as a disk, while squashfs on 7:0 does not. Without an isRemovable callback a
// disk is Fixed. On false, *kind is left as it was, so the caller must drop the entry or choose a
// kind itself.
bool kindOf(const MountEntry &entry, const MountTable::DeviceFacts &facts, VolumeKind *kind)
{
    const QString &type = entry.fsType;
    if (networkTypes().contains(type)) {
        *kind = VolumeKind::Network;
    } else if (type == QLatin1String("iso9660") || type == QLatin1String("udf")) {
        *kind = VolumeKind::Optical;
    } else if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs")) {
        *kind = VolumeKind::Ram;
    } else if (diskTypes().contains(type) || (entry.major != 0 && !imageTypes().contains(type))) {
        *kind = facts.isRemovable && facts.isRemovable(entry) ? VolumeKind::Removable
                                                              : VolumeKind::Fixed;
    } else {
        return false;
    }
    return true;
}

QString unescaped(const QByteArray &field)
{
    // The kernel writes blanks, tabs, newlines and backslashes in paths as "\ooo".
    QByteArray plain;
    // Enough for the whole result, since an escape only shrinks: four bytes become one.
    plain.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // All three digits must still lie inside the field. A "\040" that ends it passes, with i +
        // 3 on its last byte.
        if (c == '\\' && i + 3 < field.size()) {
            bool ok = false;
            // Base 8: "040" gives 32, the blank.
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                plain.append(char(value));
                // Skips the three digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        // A backslash without three octal digits after it is kept as it stands.
        plain.append(c);
    }
    // Converted only once all bytes are together, because a character of a name may span several
    // of them.
    return NativeName::fromNative(plain);
}

// Compares folder by folder rather than as plain text, which keeps a mount next to those inside
// it: "/a", "/a/b", "/a-b". As plain text "/a-b" would come before "/a/b", since "-" sorts before
// "/".
bool inPathOrder(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList right = b.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        int order = QString::compare(left[i], right[i], Qt::CaseInsensitive);
        // Names that differ only in case, such as "/Data" and "/data", still get a fixed order.
        if (order == 0)
            order = QString::compare(left[i], right[i], Qt::CaseSensitive);
        if (order != 0)
            return order < 0;
    }
    // The path that ends first goes first; "/" has no parts at all and so leads the list.
    return left.size() < right.size();
}

} // namespace

QList<MountEntry> MountTable::parse(const QByteArray &mountInfo)
{
    QList<MountEntry> entries;
    const QList<QByteArray> lines = mountInfo.split('\n');
    for (const QByteArray &line : lines) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // The search skips the six fixed fields, 0 to 5. With no optional fields the separator is
        // field 6, the type 7 and the source 8.
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"), 6);
        // Also drops the empty piece that split() leaves after the final newline.
        if (fields.size() < 6 || separator < 0 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        const QList<QByteArray> device = fields.at(2).split(':');
        // Otherwise both numbers stay 0, which kindOf() takes as no device number to go by.
        if (device.size() == 2) {
            entry.major = device.at(0).toUInt();
            entry.minor = device.at(1).toUInt();
        }
        entry.root = unescaped(fields.at(3));
        entry.mountPoint = unescaped(fields.at(4));
        entry.fsType = unescaped(fields.at(separator + 1));
        entry.source = unescaped(fields.at(separator + 2));
        entries.append(entry);
    }
    return entries;
}

QList<Volume> MountTable::volumes(const QList<MountEntry> &entries, const DeviceFacts &facts)
{
    // A later mount on the same point hides the earlier one.
    QHash<QString, qsizetype> topmost;
    // Inserting again replaces the index, so of entries 2 and 5 on one mount point 5 remains.
    // Entries of every type count here: a pseudo file system mounted over a disk hides it, and
    // neither is listed.
    for (qsizetype i = 0; i < entries.size(); ++i)
        topmost.insert(entries.at(i).mountPoint, i);

    QList<Volume> result;
    bool haveRoot = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MountEntry &entry = entries.at(i);
        if (topmost.value(entry.mountPoint) != i)
            continue;
        const bool isRoot = entry.mountPoint == QLatin1String("/");
        Volume volume;
        volume.mountPoint = entry.mountPoint;
        if (!kindOf(entry, facts, &volume.kind)) {
            if (!isRoot)
                continue;
            volume.kind = VolumeKind::Fixed; // containers mount an overlay here
        }
        if (!isRoot && isSystemPlace(entry.mountPoint))
            continue;
        if (volume.kind == VolumeKind::Network)
            volume.label = entry.source;
        else if (facts.labelOf)
            volume.label = facts.labelOf(entry);
        haveRoot = haveRoot || isRoot;
        result.append(volume);
    }
    // Also covers an empty table, so the result is never empty. It must precede the sort, which
    // moves "/" to the front.
    if (!haveRoot)
        result.append(Volume { QStringLiteral("/"), VolumeKind::Fixed, QString() });
    std::sort(result.begin(), result.end(),
        [](const Volume &a, const Volume &b) { return inPathOrder(a.mountPoint, b.mountPoint); });
    return result;
}

QList<Volume> MountTable::read()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QByteArray text;
    // A proc file reports no size: read it to its end.
    if (table.open(QIODevice::ReadOnly))
        text = table.readAll();
    // Must outlive the volumes() call below, as both callbacks hold it by reference. If the table
    // could not be opened, text is empty and the result is "/" alone.
    const BlockDevices devices;
    DeviceFacts facts;
    facts.isRemovable = [&devices](const MountEntry &entry) { return devices.isRemovable(entry); };
    facts.labelOf = [&devices](const MountEntry &entry) { return devices.labelOf(entry); };
    return volumes(parse(text), facts);
}

// The mount points are copied in the order of the volumes, so an index into the one list is valid
// for the other.
int MountTable::indexHolding(const QList<Volume> &volumes, const QString &folder)
{
    QStringList mountPoints;
    for (const Volume &volume : volumes)
        mountPoints.append(volume.mountPoint);
    return FolderPath::innermostHolding(mountPoints, folder);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volumes/BlockDevices.h"

#include "platform/names/NativeName.h"
#include "platform/volumes/MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString kLabelFolder = QStringLiteral("/dev/disk/by-label");

quint64 blockDeviceAt(const QString &path)
{
    struct stat node;
    if (::stat(NativeName::toNative(path).constData(), &node) != 0 || !S_ISBLK(node.st_mode))
        return 0;
    return node.st_rdev;
}

quint64 deviceOf(const MountEntry &entry)
{
    if (entry.major != 0)
        return makedev(entry.major, entry.minor);
    // btrfs and the like show an anonymous number; the device node still names the disk.
    if (entry.source.startsWith(QLatin1String("/dev/")))
        return blockDeviceAt(entry.source);
    return 0;
}

QString udevUnescaped(const QString &name)
{
    // udev writes unsafe characters of a label as "\xHH".
    QByteArray plain;
    const QByteArray raw = NativeName::toNative(name);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\\' && i + 3 < raw.size() && raw.at(i + 1) == 'x') {
            bool ok = false;
            const int value = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                plain.append(char(value));
                i += 3;
                continue;
            }
        }
        plain.append(raw.at(i));
    }
    return QString::fromUtf8(plain);
}

} // namespace

BlockDevices::BlockDevices()
{
    const QStringList names
        = QDir(kLabelFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // Stat follows the link to the device node in /dev; no medium is asked.
        const quint64 device = blockDeviceAt(kLabelFolder + QLatin1Char('/') + name);
        if (device != 0)
            m_labels.insert(device, udevUnescaped(name));
    }
}

bool BlockDevices::isRemovable(const MountEntry &entry) const
{
    const quint64 device = deviceOf(entry);
    if (device == 0)
        return false;
    QString node
        = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device)))
              .canonicalFilePath();
    if (node.isEmpty())
        return false;
    // A partition has no flag of its own; its disk is the folder above it.
    if (QFile::exists(node + QStringLiteral("/partition")))
        node = QFileInfo(node).absolutePath();
    QFile flag(node + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

QString BlockDevices::labelOf(const MountEntry &entry) const
{
    return m_labels.value(deviceOf(entry));
}

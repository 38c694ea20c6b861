#include "platform/volumes/Volume.h"

QString Volume::displayText() const
{
    if (kind == VolumeKind::Removable)
        return mountPoint;
    return QStringLiteral("%1 [%2]").arg(mountPoint, label.toLower());
}

QString Volume::pictureName() const
{
    switch (kind) {
    case VolumeKind::Removable:
        return QStringLiteral("drive-removable");
    case VolumeKind::Fixed:
        return QStringLiteral("drive-fixed");
    case VolumeKind::Network:
        return QStringLiteral("drive-network");
    case VolumeKind::Optical:
        return QStringLiteral("drive-cd");
    case VolumeKind::Ram:
        return QStringLiteral("drive-ram");
    }
    return QStringLiteral("drive-fixed");
}

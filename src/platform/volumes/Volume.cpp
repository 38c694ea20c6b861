// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/volumes/Volume.h"

#include "platform/names/NativeName.h"

QString Volume::displayText() const
{
    if (kind == VolumeKind::Removable)
        return NativeName::forDisplay(mountPoint);
    // Both values go in with a single arg() call, so a "%1" or "%2" inside a mount point is not
    // replaced in turn.
    return QStringLiteral("%1 [%2]").arg(
        NativeName::forDisplay(mountPoint), NativeName::forDisplay(label.toLower()));
}

QString Volume::pictureName() const
{
    // Without a default case, compilers can warn when a new kind has no picture here.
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
    // Reached only by a value outside the enum.
    return QStringLiteral("drive-fixed");
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The kinds of volume the volume selector tells apart, each with its own picture.
enum class VolumeKind { Removable, Fixed, Network, Optical, Ram };

/// One mounted file system that a user browses.
struct Volume {
    QString mountPoint;
    VolumeKind kind = VolumeKind::Fixed;
    /// The volume label, or the source a network share is mounted from; may be empty.
    QString label;

    /// The selector's text: the mount point, then for all but removable media a blank and
    /// the label in lower case in square brackets ("/home [data]", "/ []", "/media/usb").
    QString displayText() const;
    /// The name of the kind's picture in the program's pictures.
    QString pictureName() const;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FileIdentity.h"

#include <QString>

/// The file a file command acts on: the selected file's path, in NativeName's encoding, and
/// which file that path stood for when the command began. While the user decides, another
/// program may put another file under the name; the command then touches neither and says
/// so (sayChanged()).
struct ChosenFile {
    QString path;
    FileIdentity identity;

    /// The file at @p path as it is now.
    static ChosenFile at(const QString &path);
    /// The file's name, without its folder.
    QString name() const;
    /// name() as the user reads it.
    QString shownName() const;
    /// Tells the user that the name no longer stands for the chosen file, so that it was
    /// not @p done ("renamed", "moved", "copied", "deleted"). Nothing failed: the command
    /// chose to act on nothing.
    void sayChanged(const QString &done) const;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// A file this program put in a Trash: enough to put it back where it was.
struct TrashedFile {
    /// Where the file was, in NativeName's encoding.
    QString originalPath;
    /// The Trash it went to (".../Trash", "<top>/.Trash-1000"), in the system's encoding.
    QByteArray trashFolder;
    /// Its name under the Trash's "files" folder; its record is this plus ".trashinfo"
    /// under "info".
    QByteArray name;

    QByteArray filePath() const { return trashFolder + "/files/" + name; }
    QByteArray infoPath() const { return trashFolder + "/info/" + name + ".trashinfo"; }
};

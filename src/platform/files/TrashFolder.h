// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/posix/UniqueFd.h"

#include <QByteArray>

#include <sys/types.h>

/// One Trash, open: its "files" and "info" folders, made where missing. Either the home
/// Trash, for files on the file system that holds it, or the Trash at the top folder of
/// another volume. Paths here are in the system's encoding.
class TrashFolder {
public:
    /// Where the home Trash lives: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash; empty
    /// when there is no home folder.
    static QByteArray homePath();
    /// The device of the file system the home Trash is (or would be made) on; false when
    /// there is no home Trash path or nothing on its way can be read.
    static bool homeDevice(dev_t *device);
    /// The top folder of the volume (the mount) that holds @p folder, an absolute path
    /// without symbolic links.
    static QByteArray topFolderOf(const QByteArray &folder);

    /// Opens the home Trash, making what is missing of it.
    static TrashFolder home();
    /// Opens the Trash of the volume whose top folder is @p top: "<top>/.Trash/<uid>" when
    /// the administrator prepared "<top>/.Trash" (a real folder with the sticky bit), else
    /// "<top>/.Trash-<uid>". Refuses a folder of ours that is a link or someone else's.
    static TrashFolder onVolume(const QByteArray &top);

    /// Whether the Trash can take files; error() says why not.
    bool isUsable() const { return m_files.isOpen() && m_info.isOpen(); }
    /// The errno that made it unusable.
    int error() const { return m_error; }
    /// The Trash folder itself.
    const QByteArray &path() const { return m_path; }
    int filesFolder() const { return m_files.get(); }
    int infoFolder() const { return m_info.get(); }
    /// What the record of a file at @p absolute says: the path itself in the home Trash,
    /// the path below the top folder in a volume's.
    QByteArray recordedPath(const QByteArray &absolute) const;

private:
    /// Opens (and makes, 0700) the folder @p name in @p parent; only a real folder of ours.
    static UniqueFd openOwnFolder(int parent, const QByteArray &name, int *error);
    /// Opens the "files" and "info" folders of the Trash at @p trash.
    void openParts(int trash);

    QByteArray m_path;
    QByteArray m_top; // empty for the home Trash
    UniqueFd m_files;
    UniqueFd m_info;
    int m_error = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The program's current folder, and why it cannot be told when it cannot.
///
/// It is the program's own, not the process's working folder: a working folder inside a
/// mounted volume keeps that volume busy, so that it can be neither unmounted nor ejected
/// while the program shows it. Until the program sets one, and again whenever something
/// else moves the process (a caller's chdir), the process's working folder is the current
/// one, so the program still starts where it was started.
struct CurrentFolder {
    /// The folder, its name's bytes kept (see NativeName); empty when it cannot be told.
    QString path;
    /// Why path is empty: the errno of the refusal.
    int error = 0;
    /// When the folder has been deleted, the name it last had; else empty.
    QString deletedPath;

    /// The current folder as it stands now.
    static CurrentFolder read();
    /// Makes @p folder (absolute, its symbolic links resolved, one that can be entered) the
    /// current folder, and moves the process's working folder to the root, which keeps no
    /// volume busy.
    static void set(const QString &folder);
    /// @p path as the system would have read it relative to the current folder: an
    /// absolute path is returned as it is, a relative one put under the current folder
    /// ("." and ".." are left for the system, which follows symbolic links on the way).
    static QString resolve(const QString &path);
};

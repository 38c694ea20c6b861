// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The process's current folder as the system tells it, and why it cannot when it cannot.
struct CurrentFolder {
    /// The folder, its name's bytes kept (see NativeName); empty when the system cannot
    /// tell it.
    QString path;
    /// Why path is empty: the errno of the refusal.
    int error = 0;
    /// When the folder has been deleted, the name it last had; else empty.
    QString deletedPath;

    static CurrentFolder read();
};

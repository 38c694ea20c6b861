// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Where the main window's lists open, and why the folder asked for was passed over.
struct StartFolder {
    QString folder; // the folder to show
    QString warning; // ready for the error box; empty when the folder asked for is shown

    /// The current folder (see CurrentFolder) when it can be read and entered; else the
    /// fallback below, with a warning that names the current folder (even one since deleted).
    static StartFolder current();
    /// @p wanted when it can be read and entered; else the home folder, or the root when
    /// the home folder cannot be shown either, with a warning naming @p wanted and why.
    static StartFolder of(const QString &wanted);
};

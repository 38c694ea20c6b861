// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// Folder paths as the browsing controls keep them: absolute, "/" as separator, no
/// trailing "/" except for the root itself.
class FolderPath {
public:
    /// @p folder made absolute against the current folder and cleaned of "." and "..".
    static QString absolute(const QString &folder);
    /// The program's current folder (see CurrentFolder), its name's bytes kept (see
    /// NativeName); empty when it cannot be told, as for a folder removed meanwhile.
    static QString current();
    /// The path of entry @p name inside @p folder, with exactly one "/" between them.
    static QString child(const QString &folder, const QString &name);
    /// Whether @p folder is @p outer itself or lies somewhere below it.
    static bool isWithin(const QString &folder, const QString &outer);
    /// Index of the longest of @p outers that holds @p folder, or -1 when none does.
    static int innermostHolding(const QStringList &outers, const QString &folder);
    /// Makes @p folder the program's current folder; raises EInOutError when refused.
    static void makeCurrent(const QString &folder);
    /// Makes @p folder (relative ones taken against the current folder) the program's
    /// current folder, once the system agrees it can be entered: 0, or the errno of the
    /// refusal, the current folder then unchanged. The process's working folder is never
    /// moved there (see CurrentFolder).
    static int tryMakeCurrent(const QString &folder);
};

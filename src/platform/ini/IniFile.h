// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// A settings file in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config),
/// opened by its bare name. Nothing is cached: every read goes to the file and every write
/// replaces it at once. Reading never fails; a missing or unreadable file reads as empty,
/// and ReadProblem() says why one could not be read.
class TIniFile {
public:
    /// Binds to @p fileName in the configuration folder; touches nothing on disk.
    explicit TIniFile(QString fileName);

    /// The name the file was opened by, without a folder.
    const QString &FileName() const { return m_fileName; }
    /// Where the file lives; empty when no configuration folder is known (see ConfigFolder()).
    QString FullPath() const;

    /// Why the file cannot be read ("permission denied", "it is a folder", ...), ready to
    /// follow a colon; empty when it reads or is simply missing.
    QString ReadProblem() const;
    /// ReadProblem() as the user reads it: "Cannot read the settings file <where>: <why>";
    /// empty when the file reads or is simply missing.
    QString ReadProblemMessage() const;
    /// Whether the file is past the size a settings file may have (1 MiB): it then reads as
    /// empty, is never replaced, and ReadProblem() says so.
    bool IsOversized() const;
    /// The key's value, whole; @p defaultValue when the file, section or key is missing.
    QString ReadString(
        const QString &section, const QString &key, const QString &defaultValue) const;
    /// The key read as a 32-bit whole number ("0x" counts as the "$" of a hexadecimal
    /// number); @p defaultValue when it is missing, empty or not a number.
    qint32 ReadInteger(const QString &section, const QString &key, qint32 defaultValue) const;
    /// The key read as a whole number; on when that is not 0.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    /// Stores @p value unaltered, creating the folder, file, section or key when missing and
    /// keeping every other byte of the file. Raises Exception "Unable to write to <path>:
    /// <reason>" when the file cannot be read or replaced, no configuration folder is known
    /// or the value holds a line break; the file then stays as it was.
    void WriteString(const QString &section, const QString &key, const QString &value);

    /// The user's configuration folder: an absolute $XDG_CONFIG_HOME, else ".config" in the
    /// home folder (homeFolder()); empty when there is neither.
    static QString ConfigFolder();

private:
    QString m_fileName;
};

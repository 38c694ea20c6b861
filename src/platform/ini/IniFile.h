#pragma once

#include <QString>

/// A settings file in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config),
/// opened by its bare name. Nothing is cached: every read goes to the file and every write
/// replaces it at once. Reading never fails; a missing or unreadable file reads as empty.
class TIniFile {
public:
    /// Binds to @p fileName in the configuration folder; touches nothing on disk.
    explicit TIniFile(QString fileName);

    /// The name the file was opened by, without a folder.
    const QString &FileName() const { return m_fileName; }
    /// Where the file lives.
    QString FullPath() const;

    /// The key's value, at most 1023 characters; @p defaultValue when the file, section or
    /// key is missing.
    QString ReadString(
        const QString &section, const QString &key, const QString &defaultValue) const;
    /// The key read as a 32-bit whole number ("0x" counts as the "$" of a hexadecimal
    /// number); @p defaultValue when it is missing, empty or not a number.
    qint32 ReadInteger(const QString &section, const QString &key, qint32 defaultValue) const;
    /// The key read as a whole number; on when that is not 0.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    /// Stores @p value unaltered, creating the folder, file, section or key when missing and
    /// keeping every other byte of the file. Raises Exception "Unable to write to <name>"
    /// when the file cannot be replaced or the value holds a line break; the file then
    /// stays as it was.
    void WriteString(const QString &section, const QString &key, const QString &value);

    /// The user's configuration folder.
    static QString ConfigFolder();

private:
    QString m_fileName;
};

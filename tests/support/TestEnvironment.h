// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

/// Gives a test its own configuration folder, its own data folder (where the Trash lives)
/// and a scratch folder, so that no test ever reads or writes the real user's files, nor
/// fills their Trash. Create one per test case (init()).
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    /// A fresh, empty folder for the files the case creates.
    QString path() const { return m_scratch.path(); }
    /// The folder XDG_CONFIG_HOME points at while this object lives.
    QString configHome() const { return m_config.path(); }
    /// The folder XDG_DATA_HOME points at while this object lives; the home Trash is its
    /// "Trash" folder.
    QString dataHome() const { return m_data.path(); }
    /// The home Trash of this environment.
    QString homeTrash() const { return m_data.path() + QStringLiteral("/Trash"); }

    /// Creates @p relativePath (and the folders on its way) holding @p bytes.
    QString createFile(const QString &relativePath, const QByteArray &bytes = QByteArray()) const;
    QString createFolder(const QString &relativePath) const;

    /// The settings file the program keeps in configHome().
    QString settingsFile() const;
    /// Makes @p bytes the whole settings file; a write that fails fails the case.
    void storeSettings(const QByteArray &bytes) const;
    /// The bytes of the settings file, or "<no file>" when it cannot be read.
    QByteArray storedSettings() const;

private:
    /// An environment variable as it was, restored (or removed again) at the end.
    struct SavedVariable {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    static SavedVariable replaceVariable(const char *name, const QString &folder);
    static void restore(const SavedVariable &saved);

    QTemporaryDir m_config;
    QTemporaryDir m_data;
    QTemporaryDir m_scratch;
    SavedVariable m_oldConfigHome;
    SavedVariable m_oldDataHome;
    QString m_oldCurrent;
};

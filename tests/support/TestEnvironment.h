// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

/// Gives a test its own configuration folder and a scratch folder, so that no test
/// ever reads or writes the real user's files. Create one per test case (init()).
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    /// A fresh, empty folder for the files the case creates.
    QString path() const { return m_scratch.path(); }
    /// The folder XDG_CONFIG_HOME points at while this object lives.
    QString configHome() const { return m_config.path(); }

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
    QTemporaryDir m_config;
    QTemporaryDir m_scratch;
    QByteArray m_oldConfigHome;
    QString m_oldCurrent;
};

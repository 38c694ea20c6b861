// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// A scratch folder holding a few short WAV files and subfolders for the screenshots, with
/// its own configuration folder so that the real user's settings are never read.
class SampleFolder {
public:
    SampleFolder();
    ~SampleFolder();

    bool isValid() const { return m_folder.isValid() && m_config.isValid(); }
    /// The folder of sounds, a subfolder of the scratch folder.
    QString path() const;

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_config;
    QByteArray m_oldConfigHome;
};

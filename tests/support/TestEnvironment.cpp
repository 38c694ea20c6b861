// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include "support/NativeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Points two environment variables at temporary folders for the object's lifetime, then puts back
// their old state and the current folder. The initialisers rely on the header's member order: the
// temporary folders are declared before the saved variables, so their paths exist when
// replaceVariable() runs. The file helpers write below the scratch folder, the settings helpers in
// the configuration folder.
TestEnvironment::TestEnvironment()
    : m_oldConfigHome(replaceVariable("XDG_CONFIG_HOME", m_config.path()))
    , m_oldDataHome(replaceVariable("XDG_DATA_HOME", m_data.path()))
    , m_oldCurrent(QDir::currentPath())
{
}

TestEnvironment::~TestEnvironment()
{
    // Files deleted to the Trash keep their names, which Qt's own removal cannot reach
    // when they are not UTF-8.
    NativeFiles::removeContents(QFile::encodeName(m_data.path()));
    // Moves out of the temporary folders, should the test have entered one, before the members'
    // destructors delete them.
    QDir::setCurrent(m_oldCurrent);
    restore(m_oldDataHome);
    restore(m_oldConfigHome);
}

TestEnvironment::SavedVariable TestEnvironment::replaceVariable(
    const char *name, const QString &folder)
{
    // Must run before qputenv() overwrites the value. The flag is needed because qgetenv() gives
    // an empty array for an unset variable too.
    SavedVariable saved { name, qEnvironmentVariableIsSet(name), qgetenv(name) };
    qputenv(name, QFile::encodeName(folder));
    return saved;
}

void TestEnvironment::restore(const SavedVariable &saved)
{
    // An unset variable and an empty one differ: an empty XDG_DATA_HOME is not the default.
    if (saved.wasSet)
        qputenv(saved.name, saved.value);
    else
        qunsetenv(saved.name);
}

QString TestEnvironment::createFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString full = m_scratch.filePath(relativePath);
    // QFile::open() creates no missing folders, so the parents have to exist first.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return full;
}

QString TestEnvironment::createFolder(const QString &relativePath) const
{
    const QString full = m_scratch.filePath(relativePath);
    QDir().mkpath(full);
    return full;
}

QString TestEnvironment::settingsFile() const
{
    return m_config.filePath(QStringLiteral("tunewren.ini"));
}

void TestEnvironment::storeSettings(const QByteArray &bytes) const
{
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestEnvironment::storedSettings() const
{
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

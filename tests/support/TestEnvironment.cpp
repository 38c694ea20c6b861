// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

TestEnvironment::TestEnvironment()
    : m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
    , m_oldCurrent(QDir::currentPath())
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

TestEnvironment::~TestEnvironment()
{
    QDir::setCurrent(m_oldCurrent);
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
}

QString TestEnvironment::createFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString full = m_scratch.filePath(relativePath);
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

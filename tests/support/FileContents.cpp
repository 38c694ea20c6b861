// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileContents.h"

#include <QDir>
#include <QFile>

// Makes test bytes and reads back files and folder listings to compare. Each block of 2048 starts
// 227 further on modulo 251 (byte 0 is 0, byte 2048 is 227), so blocks repeat only after 251 of
// them.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 2048 * 7) % 251);
    return bytes;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

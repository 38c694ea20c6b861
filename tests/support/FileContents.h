// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// Bytes that differ from block to block (of 2048), so that a block lost, repeated or out
/// of order shows in a copy.
QByteArray pattern(qsizetype size);

/// The bytes of the file at @p path, or "<missing>" when it cannot be read, which no test
/// writes, so that a missing file never equals an empty one.
QByteArray contents(const QString &path);

/// Every entry of @p folder by name, hidden ones too, so that a stray temporary file shows.
QStringList entries(const QString &folder);

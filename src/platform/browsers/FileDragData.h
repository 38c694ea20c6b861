// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class QMimeData;

/// What a drag of the file at @p path (bytes kept, see NativeName) carries to another
/// program: a `text/uri-list` with its `file://` URL and the path as `text/plain`. The
/// caller owns the result (QDrag takes it over).
QMimeData *fileDragData(const QString &path);

/// The local paths a drop carries in its `text/uri-list`, their bytes kept (see NativeName).
/// Empty when there is no list or when any entry is not a file on this computer.
QList<QString> pathsFromDropData(const QMimeData *data);

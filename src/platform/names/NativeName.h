// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// File names and paths as the system stores them (any bytes but NUL) carried in a QString
/// without loss: valid UTF-8 decodes as usual, and every byte that is not part of valid UTF-8
/// becomes a lone surrogate U+DC80..U+DCFF that encodes back to that very byte. Two different
/// names therefore never meet in one QString, unlike QFile::decodeName, which turns every
/// invalid byte into U+FFFD.
namespace NativeName {

/// The path or name @p native (bytes as the system gives them) as a QString that keeps them.
QString fromNative(const QByteArray &native);
/// The exact bytes of @p name, a string made by fromNative() or typed by the user (UTF-8).
QByteArray toNative(const QString &name);
/// @p name as a person should read it: invalid bytes as U+FFFD, control characters as C
/// escapes that any font draws (a newline as "\n", an escape as "\x1B").
/// Only for showing; never use it to find a file.
QString forDisplay(const QString &name);
/// Whether @p name holds bytes that are not valid UTF-8, so that Qt's file classes, which
/// re-encode paths as UTF-8, would reach a different file than the one meant.
bool hasForeignBytes(const QString &name);

} // namespace NativeName

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The folder an editor program starts in: @p editorProgram up to and including its last
/// "/", or empty for a bare program name (which is looked up on PATH instead).
QString editorFolder(const QString &editorProgram);

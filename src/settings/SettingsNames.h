// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Where the program's settings live: one file, one section, three keys.
namespace SettingsNames {

inline const QString FileName = QStringLiteral("tunewren.ini");
inline const QString Section = QStringLiteral("Options");
inline const QString EditorKey = QStringLiteral("Editor");
inline const QString LoopKey = QStringLiteral("Loop");
/// The preview level, in whole decibels, 0 or less.
inline const QString LevelKey = QStringLiteral("Level");

} // namespace SettingsNames

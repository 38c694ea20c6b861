// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Where the program's settings live: one file, one section, three keys.
namespace SettingsNames {

inline const QString kFileName = QStringLiteral("tunewren.ini");
inline const QString kSection = QStringLiteral("Options");
inline const QString kEditorKey = QStringLiteral("Editor");
inline const QString kLoopKey = QStringLiteral("Loop");
/// The preview level, in whole decibels, 0 or less.
inline const QString kLevelKey = QStringLiteral("Level");

} // namespace SettingsNames

// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EditorFolder.h"

QString editorFolder(const QString &editorProgram)
{
    // Without a "/", lastIndexOf() gives -1, and left(0) is empty.
    return editorProgram.left(editorProgram.lastIndexOf(QLatin1Char('/')) + 1);
}

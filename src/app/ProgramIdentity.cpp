// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramIdentity.h"

#include <QGuiApplication>

void ProgramIdentity::apply()
{
    // Set explicitly, so that a copy started under another file name (a symbolic link, a
    // build folder) is still matched to its launcher.
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
}

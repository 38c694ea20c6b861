// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

struct FileFacts;

/// The facts of a file as the file list shows them on hover and gives a screen reader:
/// one labelled fact a line ("Length: 0:03.250"), or the refusal alone.
QString fileFactsText(const FileFacts &facts);

/// @p frames at @p rate as "m:ss.mmm", or "h:mm:ss" from an hour on.
QString lengthText(qint64 frames, int rate);
/// "44.1 kHz", "48 kHz".
QString sampleRateText(int rate);
/// "5.2 MB", "1.2 KB", "512 bytes": decimal units, one decimal.
QString fileSizeText(qint64 bytes);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

/// A library's message (SDL's, libsndfile's, the system's) ready to stand inside a
/// sentence of ours: trimmed, and without the full stops it ends in, since the error box
/// adds one of its own.
QString withoutFullStop(const QString &message);

/// The system's words for errno @p err, as withoutFullStop() gives them.
QString systemErrorText(int err);

/// The system's words for errno @p err to follow a colon inside a sentence of ours:
/// "permission denied" rather than "Permission denied". Initials such as "I/O" stay.
QString systemReason(int err);

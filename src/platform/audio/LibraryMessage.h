#pragma once

class QString;

/// A library's message (SDL's, libsndfile's, the system's) ready to stand inside a
/// sentence of ours: trimmed, and without the full stops it ends in, since the error box
/// adds one of its own.
QString withoutFullStop(const QString &message);

/// SDL's message for the last error it met, as withoutFullStop() gives it.
QString sdlErrorText();

/// The system's words for errno @p err, as withoutFullStop() gives them.
QString systemErrorText(int err);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/ChosenFile.h"

#include "commands/PathParts.h"
#include "platform/forms/MessageDialog.h"
#include "platform/names/NativeName.h"

// Ties a path to the identity of the file found there at the call, and words the user's messages
// from that path.
ChosenFile ChosenFile::at(const QString &path)
{
    return { path, FileIdentity::of(path) };
}

QString ChosenFile::name() const
{
    return PathParts::split(path).name;
}

QString ChosenFile::shownName() const
{
    return NativeName::forDisplay(name());
}

void ChosenFile::sayChanged(const QString &done) const
{
    // One arg() call fills both places, so a "%2" inside a file name stays as it is.
    MessageDlg(QStringLiteral("%1 was changed by another program while you were deciding; it "
                              "was not %2.")
                   .arg(shownName(), done),
        mtInformation);
}

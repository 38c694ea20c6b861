// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "info/ProgramVersion.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/FolderPath.h"
#include "platform/files/PathKind.h"
#include "platform/names/NativeName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QByteArray kProgramName = QByteArrayLiteral("tunewren");

/// @p path as one readable line: bytes that are not UTF-8 and control characters (a
/// newline in a name) shown as visible stand-ins.
QByteArray quoted(const QByteArray &path)
{
    return '\'' + NativeName::forDisplay(NativeName::fromNative(path)).toUtf8() + '\'';
}

QByteArray reasonOf(int error)
{
    // Copied at once, because a later strerror call may overwrite the text it returned.
    return QByteArray(std::strerror(error));
}

// The size test asks for at least one byte before the suffix: "a.WAV" passes, while a file named
// just ".wav" does not.
bool isWavName(const QByteArray &name)
{
    // The same files the file list shows: the mask *.wav, letter case ignored.
    return name.size() > 4 && name.right(4).toLower() == ".wav";
}

} // namespace

CommandLine::CommandLine(Action action)
    : m_action(action)
{
}

// Adds the program name in front and the newline behind, so callers pass only the bare message.
CommandLine CommandLine::refuse(const QByteArray &line)
{
    CommandLine refused(Action::Refuse);
    refused.m_problem = kProgramName + ": " + line + '\n';
    return refused;
}

// Starts at index 1 to skip the program's own name; with nothing after it the list is empty and
// the result is a plain Start.
CommandLine CommandLine::parse(int argc, const char *const *argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return parse(arguments);
}

CommandLine CommandLine::parse(const QList<QByteArray> &arguments)
{
    QList<QByteArray> paths;
    bool optionsEnded = false;
    // Arguments are taken in order and the first help, version or unknown option decides at once,
    // so "a b --help" shows the help despite its two paths. A lone "-" counts as a path, and after
    // "--" everything does, even a second "--".
    for (const QByteArray &argument : arguments) {
        if (optionsEnded || argument == "-" || !argument.startsWith('-')) {
            paths.append(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return CommandLine(Action::ShowHelp);
        } else if (argument == "--version") {
            return CommandLine(Action::ShowVersion);
        } else {
            return refuse(
                "unknown option " + quoted(argument) + " (see " + kProgramName + " --help)");
        }
    }
    // Counted only after the loop, so that an option further along still gets its answer first.
    if (paths.size() > 1)
        return refuse("give one folder or WAV file, not " + QByteArray::number(paths.size())
            + " (see " + kProgramName + " --help)");
    if (paths.isEmpty())
        return CommandLine(Action::Start);
    return startAt(paths.first());
}

// Turns the one path into a folder to enter and, for a WAV file, a name to select there. The file
// system is only looked at here; the current folder changes later, in enterStartFolder().
CommandLine CommandLine::startAt(const QByteArray &path)
{
    if (path.isEmpty())
        return refuse("an empty path is not a folder or a WAV file");
    const PathKind found = PathKind::of(NativeName::fromNative(path));
    if (found.error == ENOENT)
        return refuse(quoted(path) + ": no such file or folder");
    if (found.error != 0)
        return refuse(quoted(path) + ": " + reasonOf(found.error));
    CommandLine start(Action::Start);
    if (found.kind == PathKind::Folder) {
        start.m_startFolder = path;
        return start;
    }
    // With no slash the index is -1, so mid(0) takes the whole path as the name. "music/a.wav"
    // gives the folder "music" and the name "a.wav"; "a.wav" gives "."; "/a.wav" needs "/" spelled
    // out, since left(0) would be empty, which stands for no folder given.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (found.kind != PathKind::RegularFile || !isWavName(name))
        return refuse(quoted(path) + ": not a folder or a WAV file");
    start.m_fileToSelect = name;
    if (slash < 0)
        start.m_startFolder = ".";
    else
        start.m_startFolder = slash == 0 ? QByteArray("/") : path.left(slash);
    return start;
}

QByteArray CommandLine::helpText()
{
    return QByteArrayLiteral(
        "Usage: tunewren [FOLDER | FILE.wav]\n"
        "Browse folders of WAV files, play them, and rename, move, copy or delete them.\n"
        "\n"
        "  FOLDER          start in this folder\n"
        "  FILE.wav        start in the file's folder with the file selected (not playing)\n"
        "                  With neither, Tunewren starts in the current folder.\n"
        "\n"
        "  -h, --help      show this help and exit\n"
        "      --version   show the version and exit\n"
        "  --              take what follows as a path, even when it starts with '-'\n"
        "\n"
        "Exit status: 0 when the window was closed or this help or the version shown,\n"
        "2 when the arguments are wrong.\n");
}

QByteArray CommandLine::versionText()
{
    return kProgramName + ' ' + QByteArray(ProgramVersion::kText) + '\n';
}

// A Start prints nothing and gives 0.
int CommandLine::answer() const
{
    switch (m_action) {
    case Action::ShowHelp:
        std::fputs(helpText().constData(), stdout);
        return 0;
    case Action::ShowVersion:
        std::fputs(versionText().constData(), stdout);
        return 0;
    case Action::Refuse:
        std::fputs(m_problem.constData(), stderr);
        return 2;
    case Action::Start:
        break;
    }
    return 0;
}

bool CommandLine::enterStartFolder()
{
    // Without a folder to enter, a Start succeeds as it is; every other action gives false and
    // stays unchanged.
    if (m_action != Action::Start || m_startFolder.isEmpty())
        return m_action == Action::Start;
    // A failure replaces the whole object, so the folder and the file to select are both empty
    // afterwards, and answer() then prints the reason and gives 2.
    const int error = FolderPath::tryMakeCurrent(NativeName::fromNative(m_startFolder));
    if (error == 0)
        return true;
    *this = refuse("cannot open the folder " + quoted(m_startFolder) + ": " + reasonOf(error));
    return false;
}

void CommandLine::selectStartFile(TFileListBox *list) const
{
    // With no file asked for, the list's own selection is left alone.
    if (!m_fileToSelect.isEmpty())
        list->selectName(NativeName::fromNative(m_fileToSelect));
}

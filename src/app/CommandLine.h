// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

class TFileListBox;

/// What the program's arguments ask for: start in the current folder, in a given folder,
/// or beside a given WAV file with that file selected; or only print the help or the
/// version. Paths are kept as the bytes the system passed, whatever their encoding.
class CommandLine {
public:
    enum class Action {
        Start, // open the window
        ShowHelp, // print helpText() and end with status 0
        ShowVersion, // print versionText() and end with status 0
        Refuse, // print problem() on standard error and end with status 2
    };

    /// Reads @p arguments, the program's arguments after its own name. Looks at the file
    /// system to tell a folder from a WAV file, and finds a missing path.
    static CommandLine parse(const QList<QByteArray> &arguments);
    /// Reads the arguments of main().
    static CommandLine parse(int argc, const char *const *argv);

    /// The text of --help, which the manual page repeats.
    static QByteArray helpText();
    /// The text of --version.
    static QByteArray versionText();

    Action action() const { return m_action; }
    /// The folder to start in; empty for the current folder.
    const QByteArray &startFolder() const { return m_startFolder; }
    /// The name of the file to select in startFolder(); empty for none.
    const QByteArray &fileToSelect() const { return m_fileToSelect; }
    /// One line, ending in a newline, saying what is wrong with the arguments.
    const QByteArray &problem() const { return m_problem; }

    /// Prints what a ShowHelp, ShowVersion or Refuse asks for and gives the exit status.
    int answer() const;
    /// Makes startFolder() the current folder, so that the window opens on it. On a
    /// refusal, turns this into a Refuse naming the folder and the reason, and gives false.
    bool enterStartFolder();
    /// Selects fileToSelect() in @p list, which shows startFolder(), without playing it.
    void selectStartFile(TFileListBox *list) const;

private:
    explicit CommandLine(Action action);
    static CommandLine refuse(const QByteArray &line);
    static CommandLine startAt(const QByteArray &path);

    Action m_action;
    QByteArray m_startFolder;
    QByteArray m_fileToSelect;
    QByteArray m_problem;
};

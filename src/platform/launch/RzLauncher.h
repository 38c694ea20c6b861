// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>
#include <vector>

class TTimer;

/// How the started program's window is asked to appear.
enum TShowMode { smNormal, smMaximized, smMinimized };

/// Starts a program (or opens a document) as a separate process and watches the last one
/// it started. Setting a property has no effect until Launch() runs.
///
/// Started programs lead sessions of their own and are never stopped by the launcher:
/// they go on running when this program ends. Each one is collected when it ends.
class TRzLauncher : public QObject {
    Q_OBJECT
public:
    explicit TRzLauncher(QObject *parent = nullptr);
    ~TRzLauncher() override;

    QString ProgramName;
    QString Parameters;
    QString StartDir;
    /// Kept for callers; this desktop leaves a new window's state to the program itself.
    TShowMode ShowMode = smNormal;

    /// Starts ProgramName with Parameters as one argument in StartDir and returns at once.
    /// Raises ELaunchError when the start fails.
    ///
    /// A name without "/" is looked up on PATH. A path that names something the user
    /// cannot run (a document, a folder) is opened with the desktop's default application;
    /// with none at hand that fails with code 31.
    void Launch();

Q_SIGNALS:
    /// The process started last has ended.
    void Finished();

private:
    void startProgram(const QString &program, bool searchPath, const QString &folder);
    void openDocument(const QString &document, const QString &folder);
    void started(pid_t pid);
    void Poll();

    TTimer *m_pollTimer;
    std::vector<pid_t> m_running;
    pid_t m_watched = 0;
};

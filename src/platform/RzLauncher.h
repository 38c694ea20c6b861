#pragma once

#include <QObject>
#include <QString>

/// How the started program's window is asked to appear.
enum TShowMode { smNormal, smMaximized, smMinimized };

/// Starts a program (or opens a document) as a separate process and watches the last one
/// it started. Setting a property has no effect until Launch() runs.
class TRzLauncher : public QObject
{
    Q_OBJECT
public:
    explicit TRzLauncher(QObject *parent = nullptr);
    ~TRzLauncher() override;

    QString ProgramName;
    QString Parameters;
    QString StartDir;
    TShowMode ShowMode = smNormal;

    /// Starts ProgramName with Parameters as one argument in StartDir and returns at once.
    /// Raises ELaunchError when the start fails.
    void Launch();

Q_SIGNALS:
    /// The process started last has ended.
    void Finished();
};

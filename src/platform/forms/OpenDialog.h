// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

/// What a filter entry of the open-file dialog lets through.
enum TOpenFilterKind {
    ofPrograms, ///< folders and files the user may run
    ofAllFiles, ///< every file
};

/// An open-file dialog kept by its owner window and run on demand. The user can only
/// confirm a file that exists; nothing is added to a typed name. The dialog remembers the
/// last file chosen for as long as this object lives and starts there the next time.
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDialog(QWidget *owner);

    QString Title;

    /// Adds an entry to the file-type list; the first entry is selected when the dialog opens.
    void addFilter(const QString &description, TOpenFilterKind kind);

    /// The file chosen last (full path); empty before the first choice.
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    /// Shows the dialog modally. Returns true when the user chose a file, which FileName()
    /// then holds; false when the user cancelled, leaving FileName() as it was.
    bool Execute();

private:
    struct Filter {
        QString description;
        TOpenFilterKind kind;
    };

    QWidget *m_owner;
    QList<Filter> m_filters;
    QString m_fileName;
};

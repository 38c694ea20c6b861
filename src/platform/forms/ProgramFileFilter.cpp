// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/ProgramFileFilter.h"

#include <QFileInfo>
#include <QFileSystemModel>

// Sits between a file dialog's model and its view and tests each row against the file system,
// hiding what can be neither entered nor run.
ProgramFileFilter::ProgramFileFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void ProgramFileFilter::setProgramsOnly(bool programsOnly)
{
    if (programsOnly == m_programsOnly)
        return;
    m_programsOnly = programsOnly;
    invalidateFilter();
}

bool ProgramFileFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_programsOnly)
        return true;
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // Without a QFileSystemModel there are no file details to ask for, so nothing is hidden.
    if (!files)
        return true;
    const QFileInfo info = files->fileInfo(files->index(sourceRow, 0, sourceParent));
    return info.isDir() || info.isExecutable();
}

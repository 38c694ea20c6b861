// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSortFilterProxyModel>

/// Narrows a file dialog's listing to what the user may start: folders (to walk through)
/// and files the user may run. Programs on this system carry no telling extension, so a
/// name pattern cannot do this.
class ProgramFileFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ProgramFileFilter(QObject *parent = nullptr);

    /// Whether only folders and runnable files pass (otherwise everything passes).
    bool ProgramsOnly() const { return m_programsOnly; }
    void setProgramsOnly(bool programsOnly);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_programsOnly = false;
};

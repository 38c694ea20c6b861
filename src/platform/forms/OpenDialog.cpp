// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/OpenDialog.h"

#include "platform/files/CurrentFolder.h"
#include "platform/files/FolderPath.h"
#include "platform/files/HomeFolder.h"
#include "platform/forms/ProgramFileFilter.h"

#include <QFileDialog>

namespace {

/// The name under which a filter entry appears in the dialog; the pattern stays hidden,
/// since it is "*" for every entry and the real narrowing is done by ProgramFileFilter.
QString entryName(const QString &description)
{
    return description + QStringLiteral(" (*)");
}

/// The current folder; when it has been deleted, the home folder, which the user surely
/// has, rather than the root the dialog would fall back on.
QString startFolder()
{
    QString folder = FolderPath::current();
    if (folder.isEmpty())
        folder = homeFolder();
    return folder;
}

} // namespace

TOpenDialog::TOpenDialog(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

void TOpenDialog::addFilter(const QString &description, TOpenFilterKind kind)
{
    m_filters.append(Filter { description, kind });
}

bool TOpenDialog::Execute()
{
    QFileDialog dialog(m_owner, Title);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    // Qt's own dialog behaves the same on every desktop and can be driven by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);

    auto *filter = new ProgramFileFilter(&dialog);
    dialog.setProxyModel(filter);
    QStringList names;
    for (const Filter &entry : std::as_const(m_filters))
        names.append(entryName(entry.description));
    if (!names.isEmpty())
        dialog.setNameFilters(names);
    // The dialog names the chosen entry with or without its hidden pattern.
    const auto applyFilter = [this, filter](const QString &name) {
        for (const Filter &entry : std::as_const(m_filters)) {
            if (name == entry.description || name == entryName(entry.description))
                filter->setProgramsOnly(entry.kind == ofPrograms);
        }
    };
    applyFilter(names.value(0));
    connect(&dialog, &QFileDialog::filterSelected, filter, applyFilter);

    // Without a choice yet, the dialog starts in the current folder, not wherever some
    // earlier dialog of this program was left. That folder is the program's: the process
    // stays at the root so as to keep no volume busy.
    if (m_fileName.isEmpty())
        dialog.setDirectory(startFolder());
    else
        dialog.selectFile(CurrentFolder::resolve(m_fileName));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    m_fileName = chosen.first();
    return true;
}

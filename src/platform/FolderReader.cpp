/*
 * Lists the files or the subfolders of one folder, sorted without regard to case. Both lists come
 * from the same walk over the visible entries, which passes each entry with the folder's
 * descriptor to a filter; the names kept are decoded and then sorted. A failure to open or read
 * the folder raises an error instead of returning a partial list.
 */
#include "platform/FolderReader.h"

#include "platform/EInOutError.h"
#include "platform/FileMask.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <sys/stat.h>

namespace {

struct FolderCloser {
    void operator()(DIR *handle) const { ::closedir(handle); }
};
using FolderHandle = std::unique_ptr<DIR, FolderCloser>;

enum class EntryKind { Folder, File, Other };

EntryKind kindOf(int folderFd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN: {
        // Only links and file systems that give no type cost a stat; a broken link is neither.
        struct stat target;
        // The name is looked up relative to the open folder, so no path has to be built. Flag 0
        // follows links: a link to a folder counts as a folder.
        if (::fstatat(folderFd, entry->d_name, &target, 0) != 0)
            return EntryKind::Other;
        if (S_ISDIR(target.st_mode))
            return EntryKind::Folder;
        return S_ISREG(target.st_mode) ? EntryKind::File : EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

/// Calls @p take for every visible entry's name; raises EInOutError when reading fails.
template <typename Take>
void forEachVisibleEntry(const QString &folder, Take &&take)
{
    FolderHandle handle(::opendir(QFile::encodeName(folder).constData()));
    if (!handle)
        throw EInOutError::fromErrno(errno, folder);
    // Still owned by the handle, so it must not be closed separately and is valid only during the
    // walk.
    const int fd = ::dirfd(handle.get());
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared on every round because the fstatat on a broken link may have set it.
        errno = 0;
        const dirent *entry = ::readdir(handle.get());
        if (!entry)
            break;
        if (entry->d_name[0] != '.') // also skips "." and ".."
            take(fd, entry);
    }
    if (errno != 0)
        throw EInOutError::fromErrno(errno, folder);
}

} // namespace

std::vector<QString> FolderReader::files(const QString &folder, const FileMask &mask)
{
    std::vector<QString> names;
    forEachVisibleEntry(folder, [&](int fd, const dirent *entry) {
        // The mask is cheaper than a stat, so it goes first.
        if (mask.matches(entry->d_name) && kindOf(fd, entry) == EntryKind::File)
            names.push_back(QFile::decodeName(entry->d_name));
    });
    sortWithoutCase(names);
    return names;
}

std::vector<QString> FolderReader::subFolders(const QString &folder)
{
    std::vector<QString> names;
    forEachVisibleEntry(folder, [&](int fd, const dirent *entry) {
        if (kindOf(fd, entry) == EntryKind::Folder)
            names.push_back(QFile::decodeName(entry->d_name));
    });
    sortWithoutCase(names);
    return names;
}

// Sorts indices by the folded names, then moves the names into that order. For "b", "A", "a" the
// keys are "b", "a", "a", the order becomes 1, 2, 0 and the result "A", "a", "b".
void FolderReader::sortWithoutCase(std::vector<QString> &names)
{
    // Folding each name once beats folding both sides of every comparison.
    std::vector<QString> keys;
    keys.reserve(names.size());
    for (const QString &name : names)
        keys.push_back(name.toCaseFolded());
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int byKey = QString::compare(keys[a], keys[b], Qt::CaseSensitive);
        // Names that differ only in case have equal keys; comparing the names themselves keeps
        // their order independent of how the folder lists them.
        return byKey != 0 ? byKey < 0 : names[a] < names[b];
    });
    std::vector<QString> sorted;
    sorted.reserve(names.size());
    // Each index occurs once, so no name is moved from twice.
    for (size_t index : order)
        sorted.push_back(std::move(names[index]));
    names = std::move(sorted);
}

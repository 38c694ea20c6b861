// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FolderReader.h"

#include "platform/errors/EInOutError.h"
#include "platform/files/FileMask.h"
#include "platform/names/NativeName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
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
template<typename Take> void forEachVisibleEntry(const QString &folder, Take &&take)
{
    FolderHandle handle(::opendir(NativeName::toNative(folder).constData()));
    if (!handle)
        throw EInOutError::fromErrno(errno, folder);
    const int fd = ::dirfd(handle.get());
    for (;;) {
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

/// The case-insensitive sort key of a file name as the system stores it.
std::string foldedKey(const std::string &name)
{
    std::string key = name;
    for (char &c : key) {
        if (static_cast<unsigned char>(c) >= 0x80) // beyond ASCII only Unicode knows the cases
            return NativeName::toNative(
                NativeName::fromNative(QByteArray(name.data(), qsizetype(name.size())))
                    .toCaseFolded())
                .toStdString();
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

/// @p names sorted without regard to case and turned into text. Sorting the raw bytes
/// keeps the hundred thousand comparisons of a large folder cheap.
std::vector<QString> sortedWithoutCase(std::vector<std::string> names)
{
    std::vector<std::pair<std::string, uint32_t>> keyed;
    keyed.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        keyed.emplace_back(foldedKey(names[i]), uint32_t(i));
    std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
        const int byKey = a.first.compare(b.first);
        return byKey != 0 ? byKey < 0 : names[a.second] < names[b.second];
    });
    std::vector<QString> sorted;
    sorted.reserve(names.size());
    for (const auto &entry : keyed) {
        const std::string &name = names[entry.second];
        sorted.push_back(NativeName::fromNative(QByteArray(name.data(), qsizetype(name.size()))));
    }
    return sorted;
}

} // namespace

std::vector<QString> FolderReader::files(const QString &folder, const FileMask &mask)
{
    std::vector<std::string> names;
    forEachVisibleEntry(folder, [&](int fd, const dirent *entry) {
        // The mask is cheaper than a stat, so it goes first.
        const size_t length = std::strlen(entry->d_name);
        if (mask.matches(entry->d_name, length) && kindOf(fd, entry) == EntryKind::File)
            names.emplace_back(entry->d_name, length);
    });
    return sortedWithoutCase(std::move(names));
}

std::vector<QString> FolderReader::subFolders(const QString &folder)
{
    std::vector<std::string> names;
    forEachVisibleEntry(folder, [&](int fd, const dirent *entry) {
        if (kindOf(fd, entry) == EntryKind::Folder)
            names.emplace_back(entry->d_name);
    });
    return sortedWithoutCase(std::move(names));
}

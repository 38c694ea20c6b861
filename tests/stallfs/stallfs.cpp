// SPDX-License-Identifier: GPL-3.0-or-later
// A FUSE file system that shows one real folder and whose reads stop answering past a
// chosen offset, as a dead network mount or a card that hangs does, until the test lets
// them go. It stands for such a file system in the tests of the player and of the file
// commands.
//
//   tunewren_stallfs SOURCE MOUNTPOINT STALL-OFFSET CONTROL-FOLDER [changes]
//
// A read that reaches STALL-OFFSET creates CONTROL-FOLDER/blocked and waits; a byte
// written to the named pipe CONTROL-FOLDER/release lets every read, now and later, go on.
// Files are opened with direct I/O, so every read the program makes reaches this process
// as it was made, without the kernel's read-ahead. The file system is read-only, unless
// "changes" is given: then files and folders can be made and written, and every removal
// and rename of a name stops answering too, creating CONTROL-FOLDER/blocked-change, until
// the same release; such a change waits at most kMaxChangeWait, so that a program that
// waits for it fails its test instead of hanging it.
#define FUSE_USE_VERSION 35
#include <fuse.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_source;
std::string g_control;
off_t g_stallOffset = 0;
bool g_changes = false;

constexpr std::chrono::seconds kMaxChangeWait { 20 };

std::mutex g_mutex;
std::condition_variable g_released;
bool g_isReleased = false;

std::string real(const char *path)
{
    return g_source + path;
}

// False when the caller was killed meanwhile. The kernel lets a killed reader go only once
// its read is answered: without that, a program with a thread in such a read could never
// end, and no test could see it end. @p marker is created in the control folder first;
// after @p longest the call goes on all the same.
bool waitForRelease(const char *marker,
    std::chrono::steady_clock::duration longest = std::chrono::steady_clock::duration::max())
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (g_isReleased)
        return true;
    const std::string path = g_control + "/" + marker;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    const auto start = std::chrono::steady_clock::now();
    while (!g_isReleased && std::chrono::steady_clock::now() - start < longest) {
        // The interruption comes as a signal to this thread, which no condition wakes.
        if (fuse_interrupted())
            return false;
        g_released.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void watchReleasePipe(const std::string &pipe)
{
    // Opened for writing too, so that the test closing its end is no end of file here.
    const int fd = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    char byte = 0;
    while (::read(fd, &byte, 1) != 1) {
        if (errno != EINTR)
            return;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_isReleased = true;
    g_released.notify_all();
}

void *stallInit(fuse_conn_info *, fuse_config *config)
{
    config->intr = 1; // tells a read that its reader was killed
    return nullptr;
}

int stallGetattr(const char *path, struct stat *st, fuse_file_info *)
{
    return ::lstat(real(path).c_str(), st) == 0 ? 0 : -errno;
}

int stallReaddir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
    fuse_readdir_flags)
{
    DIR *dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st { };
        st.st_ino = entry->d_ino;
        st.st_mode = mode_t(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)) != 0)
            break;
    }
    ::closedir(dir);
    return 0;
}

int stallOpen(const char *path, fuse_file_info *info)
{
    if (!g_changes && (info->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = ::open(real(path).c_str(), (info->flags & O_ACCMODE) | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    info->fh = std::uint64_t(fd);
    info->direct_io = 1;
    return 0;
}

int stallCreate(const char *path, mode_t mode, fuse_file_info *info)
{
    const int fd = ::open(real(path).c_str(), info->flags | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    info->fh = std::uint64_t(fd);
    info->direct_io = 1;
    return 0;
}

int stallWrite(const char *, const char *buffer, size_t size, off_t offset, fuse_file_info *info)
{
    const ssize_t put = ::pwrite(int(info->fh), buffer, size, offset);
    return put < 0 ? -errno : int(put);
}

int stallMkdir(const char *path, mode_t mode)
{
    return ::mkdir(real(path).c_str(), mode) == 0 ? 0 : -errno;
}

// A removal or a rename is where a share that stopped answering leaves a delete waiting.
int stallUnlink(const char *path)
{
    if (!waitForRelease("blocked-change", kMaxChangeWait))
        return -EINTR;
    return ::unlink(real(path).c_str()) == 0 ? 0 : -errno;
}

int stallRename(const char *from, const char *to, unsigned int flags)
{
    if (!waitForRelease("blocked-change", kMaxChangeWait))
        return -EINTR;
    return ::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags) == 0
        ? 0
        : -errno;
}

int stallRead(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *info)
{
    // Only reads of what the file holds: a look past its end (libsndfile looks for chunks
    // after the sound) answers at once.
    struct stat st { };
    if (offset + off_t(size) > g_stallOffset && ::fstat(int(info->fh), &st) == 0
        && offset < st.st_size && !waitForRelease("blocked"))
        return -EINTR;
    const ssize_t got = ::pread(int(info->fh), buffer, size, offset);
    return got < 0 ? -errno : int(got);
}

int stallRelease(const char *, fuse_file_info *info)
{
    ::close(int(info->fh));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    g_changes = argc == 6 && std::strcmp(argv[5], "changes") == 0;
    if (argc != 5 && !g_changes) {
        std::fprintf(
            stderr, "usage: %s SOURCE MOUNTPOINT STALL-OFFSET CONTROL-FOLDER [changes]\n", argv[0]);
        return 2;
    }
    g_source = argv[1];
    g_stallOffset = off_t(std::strtoll(argv[3], nullptr, 10));
    g_control = argv[4];
    const std::string pipe = g_control + "/release";
    if (::mkfifo(pipe.c_str(), 0600) != 0 && errno != EEXIST) {
        std::perror("mkfifo");
        return 1;
    }
    std::thread(watchReleasePipe, pipe).detach();

    fuse_operations operations {};
    operations.init = stallInit;
    operations.getattr = stallGetattr;
    operations.readdir = stallReaddir;
    operations.open = stallOpen;
    operations.read = stallRead;
    operations.release = stallRelease;
    if (g_changes) {
        operations.create = stallCreate;
        operations.write = stallWrite;
        operations.mkdir = stallMkdir;
        operations.unlink = stallUnlink;
        operations.rename = stallRename;
    }
    // Foreground and multi-threaded: a blocked call must not keep the others waiting.
    char ro[] = "-oro,fsname=tunewren-stallfs";
    char rw[] = "-ofsname=tunewren-stallfs";
    char foreground[] = "-f";
    char *fuseArgv[] = { argv[0], argv[2], foreground, g_changes ? rw : ro, nullptr };
    return fuse_main(4, fuseArgv, &operations, nullptr);
}

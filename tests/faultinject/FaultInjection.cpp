// SPDX-License-Identifier: GPL-3.0-or-later
// This file defines the C library's own entry points (read, open, ...), which the fortified
// headers of a release build also define, inline, under the same names.
#undef _FORTIFY_SOURCE

#include "FaultInjection.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace {

// Indexes kFamilyNames and g_counts, so a new family needs its name at the same position there,
// before FamilyCount. Related calls share one family: openat and mkstemp count as Open, fdatasync
// as Fsync, renameat2 as Rename.
enum Family { Open, Read, Write, Fsync, Close, Rename, Link, Unlink, Ftruncate, FamilyCount };

constexpr const char *kFamilyNames[FamilyCount]
    = { "open", "read", "write", "fsync", "close", "rename", "link", "unlink", "ftruncate" };

constexpr int kMaxFaults = 4;
// Descriptors from this number up are never marked, so while a text is watched their calls pass
// through uncounted.
constexpr int kMaxTrackedFd = 65536;
constexpr size_t kMaxWatch = 4096;
// In rounds of one millisecond, as holdIfAsked() sleeps them: 30,000 rounds make 30 seconds.
constexpr int kMaxHoldMs = 30'000;

// One armed failure. A family of -1 means the slot is free; nth and error mean something only
// while family is 0 or more.
struct Fault {
    std::atomic<int> family { -1 };
    std::atomic<int> nth { 0 };
    std::atomic<int> error { 0 };
};

Fault g_faults[kMaxFaults];
// Counted whether or not a fault is armed, so a test can first run an operation to learn how many
// calls it makes.
std::atomic<int> g_counts[FamilyCount];
// Failures given by failsNow() only; opens refused for their flags are not included.
std::atomic<int> g_fired { 0 };
std::atomic<int> g_holdFamily { -1 };
std::atomic<int> g_holdNth { 0 };
std::atomic<bool> g_holding { false };
std::atomic<bool> g_released { true };
// Opens whose flags hold all of these fail with g_refusedFlagsError; 0 refuses none.
std::atomic<int> g_refusedFlags { 0 };
std::atomic<int> g_refusedFlagsError { 0 };
// Descriptors opened on a watched path: their reads, writes, flushes and closes count.
std::atomic<unsigned char> g_tracked[kMaxTrackedFd];
// The watched text. Each change goes to a fresh slot that is published whole, so that a
// thread checking a path meanwhile never reads a half-written text.
constexpr int kWatchSlots = 64;
char g_watchSlots[kWatchSlots][kMaxWatch];
// A plain int, so faultinject_watch() must not run on two threads at once. Slots are reused in a
// circle: the 65th text overwrites the first.
int g_nextWatchSlot = 0;
std::atomic<const char *> g_watch { nullptr };

// Gives -1 for a null or unknown name; each caller decides whether that is an error.
int familyOf(const char *name)
{
    for (int family = 0; family < FamilyCount; ++family)
        if (name && std::strcmp(name, kFamilyNames[family]) == 0)
            return family;
    return -1;
}

bool watching()
{
    return g_watch.load(std::memory_order_acquire) != nullptr;
}

// With nothing watched every path matches, even a null one. Otherwise this is a plain substring
// test: "/tmp/a" also matches "/tmp/ab/c".
bool watched(const char *path)
{
    const char *watch = g_watch.load(std::memory_order_acquire);
    if (!watch)
        return true;
    return path && std::strstr(path, watch) != nullptr;
}

// With nothing watched every descriptor counts. Otherwise only those marked by openedFd() do, so
// one opened before the text was set stays uncounted.
bool tracked(int fd)
{
    if (!watching())
        return true;
    return fd >= 0 && fd < kMaxTrackedFd && g_tracked[fd].load(std::memory_order_acquire) != 0;
}

/// Whether @p path, taken in the open folder @p folder, is watched: a relative name in a
/// folder opened on a watched path is.
bool watchedAt(int folder, const char *path)
{
    if (watched(path))
        return true;
    // If descriptor 7 was opened on a watched folder, openat(7, "a.wav") counts although "a.wav"
    // lacks the watched text. An absolute path ignores the folder, so its own text alone decides.
    return path && path[0] != '/' && folder != AT_FDCWD && watching() && tracked(folder);
}

// Numbers outside the table are ignored, including the -1 of a failed open.
void track(int fd, bool on)
{
    if (fd >= 0 && fd < kMaxTrackedFd)
        g_tracked[fd].store(on ? 1 : 0, std::memory_order_release);
}

void holdIfAsked(Family family, int n)
{
    // The number must match exactly: a hold on call 2 set after two calls were counted catches
    // nothing until the counts are reset.
    if (g_holdFamily.load() != family || g_holdNth.load() != n)
        return;
    // Set before the wait starts, so that a test polling faultinject_holding() sees the call while
    // it is still stopped.
    g_holding.store(true);
    // Never for good: a test that fails to release the call fails instead of hanging.
    const struct timespec pause = { 0, 1'000'000 };
    for (int waited = 0; !g_released.load() && waited < kMaxHoldMs; ++waited)
        ::nanosleep(&pause, nullptr);
    g_holding.store(false);
}

/// Counts a call of @p family and tells whether it fails; the errno to give goes to @p error.
bool failsNow(Family family, int *error)
{
    // fetch_add gives the old value, so adding 1 numbers calls from 1. Threads calling at the same
    // time each get a number of their own.
    const int n = g_counts[family].fetch_add(1) + 1;
    // The hold comes before the faults are looked at, so a held call can still fail once it is
    // released, even by a fault armed meanwhile.
    holdIfAsked(family, n);
    for (Fault &fault : g_faults) {
        if (fault.family.load() != family)
            continue;
        const int nth = fault.nth.load();
        // With faults on write 2 and write 5, calls 1, 3 and 4 pass. The first slot that matches
        // decides, so a call fires at most once.
        if (nth == FAULTINJECT_EVERY_CALL || nth == n) {
            g_fired.fetch_add(1);
            *error = fault.error.load();
            return true;
        }
    }
    return false;
}

// RTLD_NEXT searches only the objects after this one. An ordinary lookup could find the
// definitions below and make them call themselves without end.
template<typename Function> Function nextDefinition(const char *name)
{
    void *symbol = ::dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "faultinject: no %s in the C library\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

// The static local looks the symbol up once, on the first call, and later calls reuse it. The
// trailing (void)0 takes the semicolon written after the macro.
#define REAL(name)                                                                                 \
    static const auto real_##name = nextDefinition<decltype(&::name)>(#name);                      \
    (void)0

// Marks a descriptor only after a successful real open, and hands the result on unchanged so that
// it can wrap the call.
int openedFd(int fd, const char *path, int folder = AT_FDCWD)
{
    if (fd >= 0 && watching() && watchedAt(folder, path))
        track(fd, true);
    return fd;
}

bool openFails(const char *path, int flags, int folder = AT_FDCWD)
{
    if (!watchedAt(folder, path))
        return false;
    const int refused = g_refusedFlags.load();
    // All the bits must be present. O_TMPFILE contains the O_DIRECTORY bit, so testing for any
    // shared bit would also refuse plain opens of folders.
    if (refused != 0 && (flags & refused) == refused) {
        // Returns before failsNow(), so a refused open does not shift the numbers of the opens
        // that follow.
        errno = g_refusedFlagsError.load();
        return true;
    }
    int error = 0;
    if (failsNow(Open, &error)) {
        errno = error;
        return true;
    }
    return false;
}

bool fdCallFails(Family family, int fd)
{
    int error = 0;
    // tracked() is asked first: a call on another descriptor must not advance the count. errno is
    // touched only when the call is to fail.
    if (tracked(fd) && failsNow(family, &error)) {
        errno = error;
        return true;
    }
    return false;
}

bool pathCallFails(Family family, const char *a, const char *b = nullptr)
{
    int error = 0;
    // One matching path is enough, and a call whose two paths both match is still counted once.
    if ((watched(a) || (b && watched(b))) && failsNow(family, &error)) {
        errno = error;
        return true;
    }
    return false;
}

bool pathAtCallFails(
    Family family, int folderA, const char *a, int folderB = AT_FDCWD, const char *b = nullptr)
{
    int error = 0;
    if ((watchedAt(folderA, a) || (b && watchedAt(folderB, b))) && failsNow(family, &error)) {
        errno = error;
        return true;
    }
    return false;
}

mode_t modeOf(int flags, va_list arguments)
{
    // The caller passes a mode only with these flags, and reading an argument that was not passed
    // is undefined. O_TMPFILE is compared whole because it shares a bit with O_DIRECTORY.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int))
                                                                 : 0;
}

// Arms a fault from the environment, for a program run with the library in LD_PRELOAD.
__attribute__((constructor)) void armFromEnvironment()
{
    // Without this variable nothing is armed or watched, and the other three are not read.
    const char *call = std::getenv("TUNEWREN_FAULT_CALL");
    if (!call)
        return;
    const char *nth = std::getenv("TUNEWREN_FAULT_NTH");
    const char *error = std::getenv("TUNEWREN_FAULT_ERRNO");
    faultinject_watch(std::getenv("TUNEWREN_FAULT_PATH"));
    // Defaults to failing the first call with EIO. An nth of "-1" is FAULTINJECT_EVERY_CALL; 0
    // matches no call, as counting starts at 1.
    faultinject_arm(call, nth ? std::atoi(nth) : 1, error ? std::atoi(error) : EIO);
}

} // namespace

extern "C" {

void faultinject_watch(const char *pathPart)
{
    g_watch.store(nullptr, std::memory_order_release);
    // Marks belong to the old text: a descriptor opened under it stops counting under the new one,
    // even if its path would match again.
    for (auto &fd : g_tracked)
        fd.store(0, std::memory_order_relaxed);
    if (!pathPart || !*pathPart)
        return;
    char *slot = g_watchSlots[g_nextWatchSlot];
    g_nextWatchSlot = (g_nextWatchSlot + 1) % kWatchSlots;
    std::strncpy(slot, pathPart, kMaxWatch - 1);
    // strncpy adds no terminator when it cuts a text of 4095 bytes or more.
    slot[kMaxWatch - 1] = '\0';
    // Pairs with the acquire loads in watched() and watching(): whoever sees the pointer also sees
    // the finished text.
    g_watch.store(slot, std::memory_order_release);
}

// Leaves the counts alone, so nth is measured from the last reset: arming write 3 after five
// writes were counted never fires.
void faultinject_arm(const char *family, int nth, int error)
{
    const int which = familyOf(family);
    // A misspelled family ends the program, since a test with no fault armed could otherwise pass
    // without testing anything.
    if (which < 0) {
        std::fprintf(stderr, "faultinject: no call family \"%s\"\n", family ? family : "");
        std::abort();
    }
    for (Fault &fault : g_faults) {
        // A fault that has fired keeps its slot until faultinject_reset().
        if (fault.family.load() >= 0)
            continue;
        fault.nth.store(nth);
        fault.error.store(error);
        // Stored last, because failsNow() looks at the family first: once it matches, nth and
        // error are already in place.
        fault.family.store(which);
        return;
    }
    std::fprintf(stderr, "faultinject: more than %d faults at once\n", kMaxFaults);
    std::abort();
}

void faultinject_refuse_open_flags(int flags, int error)
{
    // Stored before the flags, so that an open refused by the new flags finds its errno ready.
    g_refusedFlagsError.store(error);
    g_refusedFlags.store(flags);
}

void faultinject_reset(void)
{
    g_refusedFlags.store(0);
    faultinject_release();
    for (Fault &fault : g_faults)
        fault.family.store(-1);
    for (auto &count : g_counts)
        count.store(0);
    g_fired.store(0);
}

int faultinject_count(const char *family)
{
    const int which = familyOf(family);
    // An unknown name gives 0 here instead of ending the program.
    return which < 0 ? 0 : g_counts[which].load();
}

int faultinject_fired(void)
{
    return g_fired.load();
}

void faultinject_hold(const char *family, int nth)
{
    const int which = familyOf(family);
    if (which < 0) {
        std::fprintf(stderr, "faultinject: no call family \"%s\"\n", family ? family : "");
        std::abort();
    }
    // Cleared before the family is set; otherwise the chosen call could find the old "released"
    // and run straight through.
    g_released.store(false);
    g_holdNth.store(nth);
    g_holdFamily.store(which);
}

void faultinject_release(void)
{
    // The family goes first, so that no further call starts to wait while the held one is let go.
    g_holdFamily.store(-1);
    g_released.store(true);
}

int faultinject_holding(void)
{
    return g_holding.load() ? 1 : 0;
}

// The calls themselves.

int open(const char *path, int flags, ...)
{
    REAL(open);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (openFails(path, flags))
        return -1;
    // The mode is passed every time; the C library ignores it when the flags create nothing.
    return openedFd(real_open(path, flags, mode), path);
}

int open64(const char *path, int flags, ...)
{
    REAL(open64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (openFails(path, flags))
        return -1;
    return openedFd(real_open64(path, flags, mode), path);
}

int openat(int folder, const char *path, int flags, ...)
{
    REAL(openat);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (openFails(path, flags, folder))
        return -1;
    return openedFd(real_openat(folder, path, flags, mode), path, folder);
}

int openat64(int folder, const char *path, int flags, ...)
{
    REAL(openat64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (openFails(path, flags, folder))
        return -1;
    return openedFd(real_openat64(folder, path, flags, mode), path, folder);
}

// The C library creates temporary files through an internal open that no definition here
// can stand in for, so these are taken whole.
int mkstemp(char *pattern)
{
    REAL(mkstemp);
    // The pattern is checked before its X's are replaced, so the watched text should be in the
    // part that stays, such as the folder.
    if (openFails(pattern, O_CREAT | O_EXCL))
        return -1;
    return openedFd(real_mkstemp(pattern), pattern);
}

int mkostemp(char *pattern, int flags)
{
    REAL(mkostemp);
    if (openFails(pattern, O_CREAT | O_EXCL))
        return -1;
    return openedFd(real_mkostemp(pattern, flags), pattern);
}

int mkostemp64(char *pattern, int flags)
{
    REAL(mkostemp64);
    if (openFails(pattern, O_CREAT | O_EXCL))
        return -1;
    return openedFd(real_mkostemp64(pattern, flags), pattern);
}

ssize_t read(int fd, void *buffer, size_t size)
{
    REAL(read);
    if (fdCallFails(Read, fd))
        return -1;
    return real_read(fd, buffer, size);
}

ssize_t write(int fd, const void *buffer, size_t size)
{
    REAL(write);
    int error = 0;
    if (tracked(fd) && failsNow(Write, &error)) {
        // Error 0 is a request, not an errno, which is why write does not use fdCallFails(). Of 10
        // bytes 5 are really written and 5 returned; of 1 byte none is written and 0 returned.
        if (error == FAULTINJECT_SHORT_WRITE)
            return size < 2 ? 0 : real_write(fd, buffer, size / 2);
        errno = error;
        return -1;
    }
    return real_write(fd, buffer, size);
}

int fsync(int fd)
{
    REAL(fsync);
    if (fdCallFails(Fsync, fd))
        return -1;
    return real_fsync(fd);
}

// Shares the count of fsync, so a fault armed for "fsync" hits whichever of the two the program
// uses.
int fdatasync(int fd)
{
    REAL(fdatasync);
    if (fdCallFails(Fsync, fd))
        return -1;
    return real_fdatasync(fd);
}

int close(int fd)
{
    REAL(close);
    const bool fails = fdCallFails(Close, fd);
    const int error = errno;
    // Unmarked before the real close: afterwards another thread may be given the same number and
    // mark it, and clearing it then would lose that mark. The check above has to come earlier
    // still, as it needs the mark.
    track(fd, false);
    // Linux lets go of the descriptor even when close reports an error.
    const int result = real_close(fd);
    if (!fails)
        return result;
    // Set again because the real close may have changed errno since the fault put it there.
    errno = error;
    return -1;
}

int ftruncate(int fd, off_t length)
{
    REAL(ftruncate);
    if (fdCallFails(Ftruncate, fd))
        return -1;
    return real_ftruncate(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    REAL(ftruncate64);
    if (fdCallFails(Ftruncate, fd))
        return -1;
    return real_ftruncate64(fd, length);
}

int rename(const char *from, const char *to)
{
    REAL(rename);
    // On a failure the real call is not made, so both names stay as they were.
    if (pathCallFails(Rename, from, to))
        return -1;
    return real_rename(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    REAL(renameat);
    if (pathAtCallFails(Rename, fromFolder, from, toFolder, to))
        return -1;
    return real_renameat(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    REAL(renameat2);
    if (pathAtCallFails(Rename, fromFolder, from, toFolder, to))
        return -1;
    return real_renameat2(fromFolder, from, toFolder, to, flags);
}

int link(const char *from, const char *to)
{
    REAL(link);
    if (pathCallFails(Link, from, to))
        return -1;
    return real_link(from, to);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    REAL(linkat);
    if (pathAtCallFails(Link, fromFolder, from, toFolder, to))
        return -1;
    return real_linkat(fromFolder, from, toFolder, to, flags);
}

int unlink(const char *path)
{
    REAL(unlink);
    if (pathCallFails(Unlink, path))
        return -1;
    return real_unlink(path);
}

int unlinkat(int folder, const char *path, int flags)
{
    REAL(unlinkat);
    if (pathAtCallFails(Unlink, folder, path))
        return -1;
    return real_unlinkat(folder, path, flags);
}

// A program built with _FORTIFY_SOURCE (as the release build and the package are) calls
// the checked forms of these where the compiler knows the buffer or cannot see the flags:
// they must fail just as the plain ones do.
[[noreturn]] void __chk_fail(void);

ssize_t __read_chk(int fd, void *buffer, size_t size, size_t bufferSize)
{
    // Keeps the promise of the checked form: a read of 100 bytes into a buffer of 64 ends the
    // program before anything is counted.
    if (size > bufferSize)
        __chk_fail();
    return read(fd, buffer, size);
}

int __open_2(const char *path, int flags)
{
    // Goes through the open() above, which does the counting, so the call is counted once.
    return open(path, flags);
}

int __open64_2(const char *path, int flags)
{
    return open64(path, flags);
}

int __openat_2(int folder, const char *path, int flags)
{
    return openat(folder, path, flags);
}

int __openat64_2(int folder, const char *path, int flags)
{
    return openat64(folder, path, flags);
}

} // extern "C"

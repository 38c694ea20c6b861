// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: arbitrary bytes, as a .wav file, through the path a file takes from
// the file list to the speaker.
#include "HeadlessPlayback.h"

#include "platform/errors/Exception.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// About 0.4 s of output at 44.1 kHz, a full ring: every decoder and converter state is
// reached within it, and an input that claims hours stays fast.
constexpr std::size_t kMaxDeviceFrames = 1 << 14;

/// One in-memory file for the whole run, rewritten for each input, so that no input
/// touches the disk. The player opens it by a path like any other file.
int memoryFile()
{
    static const int fd = [] {
        const int created = ::memfd_create("fuzz.wav", MFD_CLOEXEC);
        if (created < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return created;
    }();
    return fd;
}

void fill(int fd, const uint8_t *data, size_t size)
{
    if (::ftruncate(fd, 0) != 0)
        std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd, data + done, size - done, off_t(done));
        if (written <= 0)
            std::abort();
        done += size_t(written);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // No sound card is needed: the dummy driver gives the output its format, and the
    // fuzzer plays the callback's part itself.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = memoryFile();
    fill(fd, data, size);
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    try {
        HeadlessPlayback::run(path, kMaxDeviceFrames);
    } catch (const EMCIDeviceError &error) {
        // A refusal is the right answer to most inputs; it must say something readable.
        if (error.message().isEmpty() || error.message().endsWith(QLatin1Char('.'))) {
            std::fprintf(stderr, "bad refusal text: \"%s\"\n", error.what());
            std::abort();
        }
    }
    return 0;
}

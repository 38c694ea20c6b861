// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/TemporaryNameCleanup.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// A slot's folder: a descriptor, or one of these.
constexpr int kFree = -1;
constexpr int kClaimed = -2;

struct Slot {
    std::atomic<int> folder { kFree };
    char name[TemporaryNameCleanup::kNameCapacity] = {};
};

std::array<Slot, TemporaryNameCleanup::kSlots> g_slots;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

constexpr std::array<int, 3> kEndingSignals = { SIGTERM, SIGINT, SIGHUP };

// Only what is safe in a signal handler: atomics, unlinkat(), sigaction() and raise().
void removeAndEnd(int signal)
{
    const int saved = errno;
    for (Slot &slot : g_slots) {
        const int folder = slot.folder.load(std::memory_order_acquire);
        if (folder >= 0)
            (void)::unlinkat(folder, slot.name, 0);
    }
    // The program ends as the signal would have ended it, its exit status telling so.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    (void)::sigaction(signal, &fallback, nullptr);
    (void)::raise(signal);
    errno = saved;
}

void installHandler()
{
    for (const int signal : kEndingSignals) {
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) != 0)
            continue;
        // Ignored on purpose (nohup) or taken by someone else: left as it is.
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL)
            continue;
        if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction != nullptr)
            continue;
        struct sigaction handler = {};
        handler.sa_handler = removeAndEnd;
        sigemptyset(&handler.sa_mask);
        // The other ending signals wait while the names are removed.
        for (const int other : kEndingSignals)
            sigaddset(&handler.sa_mask, other);
        handler.sa_flags = SA_RESTART;
        (void)::sigaction(signal, &handler, nullptr);
    }
}

} // namespace

int TemporaryNameCleanup::remember(int folder, const char *name)
{
    static std::once_flag installed;
    std::call_once(installed, installHandler);
    if (folder < 0 || std::strlen(name) >= size_t(kNameCapacity))
        return -1;
    for (int index = 0; index < kSlots; ++index) {
        Slot &slot = g_slots[size_t(index)];
        int expected = kFree;
        if (!slot.folder.compare_exchange_strong(expected, kClaimed))
            continue;
        std::strcpy(slot.name, name);
        // Published whole: the handler reads the name only once it sees the folder.
        slot.folder.store(folder, std::memory_order_release);
        return index;
    }
    return -1;
}

void TemporaryNameCleanup::forget(int slot)
{
    if (slot >= 0 && slot < kSlots)
        g_slots[size_t(slot)].folder.store(kFree, std::memory_order_release);
}

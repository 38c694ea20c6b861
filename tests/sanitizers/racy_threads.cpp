// SPDX-License-Identifier: GPL-3.0-or-later
// The thread checker's controls, run by scripts/test-sanitizers.sh under ThreadSanitizer
// with the suite's own suppression file. They prove that file leaves our own code checked:
// each race below has our code on both sides but a stack that comes through Qt or SDL,
// and the script fails unless every one of them is reported. The locked case is the same
// audio callback done right, and must stay silent: suppressions that blinded the checker to
// SDL's own locks (called_from_lib on SDL does) would report it.
//
// Usage: racy_threads <case> runs one case; racy_threads --list names them, one a line,
// each followed by "race" (must be reported) or "none" (must not).

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Written by two threads without a lock: the race each case is about. Not volatile and
// not atomic, so that only the thread checker can tell.
long g_shared = 0;
// Only tells the main thread that the other one has started; the plain writes come after
// its store, so it orders none of them.
std::atomic<bool> g_otherRuns { false };

constexpr int kWrites = 200;

void SDLCALL racyCallback(void *, Uint8 *stream, int length)
{
    g_otherRuns.store(true, std::memory_order_release);
    ++g_shared;
    std::memset(stream, 0, std::size_t(length));
}

// The audio callback on SDL's thread and the main thread both write g_shared: the stack
// of the callback's access goes through SDL, which starts and calls it. With @p locked the
// main thread holds the device lock, as SDL asks, and there is no race.
int raceInAudioCallback(bool locked)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "racy_threads: no SDL audio: %s\n", SDL_GetError());
        return 2;
    }
    SDL_AudioSpec wanted {};
    wanted.freq = 44100;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 256;
    wanted.callback = &racyCallback;
    SDL_AudioSpec obtained {};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device) {
        std::fprintf(stderr, "racy_threads: no SDL audio device: %s\n", SDL_GetError());
        return 2;
    }
    SDL_PauseAudioDevice(device, 0);
    // Bounded: a dummy device that never calls back fails the control rather than hanging.
    for (int i = 0; i < 5000 && !g_otherRuns.load(std::memory_order_acquire); ++i)
        SDL_Delay(1);
    for (int i = 0; i < kWrites; ++i) {
        if (locked)
            SDL_LockAudioDevice(device); // what keeps the callback out
        ++g_shared;
        if (locked)
            SDL_UnlockAudioDevice(device);
        SDL_Delay(1);
    }
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}

// A QThread and a handler run by the main thread's Qt event loop both write g_shared:
// the thread is started by Qt and the handler is called by Qt.
int raceThroughQtEventLoop(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<QThread> worker(QThread::create([] {
        g_otherRuns.store(true, std::memory_order_release);
        for (int i = 0; i < kWrites; ++i) {
            ++g_shared;
            QThread::msleep(1);
        }
    }));
    QTimer::singleShot(0, &app, [&app] {
        for (int i = 0; i < 5000 && !g_otherRuns.load(std::memory_order_acquire); ++i)
            QThread::msleep(1);
        for (int i = 0; i < kWrites; ++i) {
            ++g_shared;
            QThread::msleep(1);
        }
        app.quit();
    });
    worker->start();
    const int result = app.exec();
    worker->wait();
    return result;
}

struct Case {
    const char *name;
    bool racy;
    int (*run)(int argc, char **argv);
};

const Case kCases[] = {
    { "audio-callback", true, [](int, char **) { return raceInAudioCallback(false); } },
    { "audio-callback-locked", false, [](int, char **) { return raceInAudioCallback(true); } },
    { "qt-event-loop", true, &raceThroughQtEventLoop },
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Case &c : kCases)
            std::printf("%s %s\n", c.name, c.racy ? "race" : "none");
        return 0;
    }
    if (argc == 2) {
        for (const Case &c : kCases) {
            if (std::strcmp(argv[1], c.name) == 0)
                return c.run(argc, argv);
        }
    }
    std::fprintf(stderr, "usage: racy_threads <case>; cases:");
    for (const Case &c : kCases)
        std::fprintf(stderr, " %s", c.name);
    std::fprintf(stderr, "\n");
    return 2;
}

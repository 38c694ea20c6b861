// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/ProcessSpawn.h"

#include <csignal>
#include <spawn.h>
#include <vector>

// Starts a child through posix_spawn, with its setup described beforehand in two objects whose
// destructors release them on every return. prepare() fills both, then spawnProcess() builds the
// argument vector and picks the PATH-searching or the plain call. A failure at either stage comes
// back as an error number and leaves through the error pointer.
extern char **environ;

namespace {

class SpawnFileActions {
public:
    SpawnFileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnFileActions(const SpawnFileActions &) = delete;
    SpawnFileActions &operator=(const SpawnFileActions &) = delete;
    posix_spawn_file_actions_t *get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&m_attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;
    posix_spawnattr_t *get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

int prepare(SpawnFileActions &actions, SpawnAttributes &attributes, const QByteArray &folder)
{
    if (!folder.isEmpty()) {
        // The child changes folder before it runs the program, so a relative program path with a
        // slash is resolved in the new folder.
        if (int err = posix_spawn_file_actions_addchdir_np(actions.get(), folder.constData()))
            return err;
    }
    // Descriptors this program forgot to mark close-on-exec (the audio device's, say)
    // must not leak into an editor that may run for hours.
    if (int err = posix_spawn_file_actions_addclosefrom_np(actions.get(), 3))
        return err;

    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    if (int err = posix_spawnattr_setsigmask(attributes.get(), &none))
        return err;
    // Ignored signals would stay ignored across exec, while caught ones are reset by exec anyway.
    if (int err = posix_spawnattr_setsigdefault(attributes.get(), &all))
        return err;
    // Without their flags the mask and the default set above would have no effect.
    return posix_spawnattr_setflags(
        attributes.get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

} // namespace

pid_t spawnProcess(const QByteArray &program, const QList<QByteArray> &arguments,
    const QByteArray &folder, bool searchPath, int *error)
{
    SpawnFileActions actions;
    SpawnAttributes attributes;
    if (const int err = prepare(actions, attributes, folder)) {
        *error = err;
        return -1;
    }
    std::vector<char *> argv;
    // The pointers borrow the bytes held by arguments, which outlives the call; the cast is there
    // because argv takes non-const pointers.
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int err = searchPath ? posix_spawnp(&pid, program.constData(), actions.get(),
                        attributes.get(), argv.data(), environ)
                               : posix_spawn(&pid, program.constData(), actions.get(),
                                   attributes.get(), argv.data(), environ);
    // The error number is the return value itself, not errno.
    if (err != 0) {
        *error = err;
        return -1;
    }
    return pid;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A copy caught in the middle, for the tests that end the program there: runs the Copy
// command's copy of SOURCE to DESTINATION with the second write on the destination folder
// held, says "holding" once it is, and waits. The test then signals it, or renames the
// folder and writes a line to let the copy go on ("done" or the error comes back).
//
//   copy_in_child new|replace unnamed|named SOURCE DESTINATION
//
// "replace" replaces the file at DESTINATION; "named" stands for a file system without
// unnamed files (O_TMPFILE refused with EOPNOTSUPP).
#include "FaultInjection.h"

#include "platform/errors/Exception.h"
#include "platform/files/FileOperations.h"
#include "platform/names/NativeName.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: copy_in_child new|replace unnamed|named SOURCE DESTINATION\n");
        return 2;
    }
    const bool replace = std::strcmp(argv[1], "replace") == 0;
    const QString source = NativeName::fromNative(QByteArray(argv[3]));
    const QString destination = NativeName::fromNative(QByteArray(argv[4]));
    QByteArray folder(argv[4]);
    folder.truncate(folder.lastIndexOf('/'));

    faultinject_watch(folder.constData());
    faultinject_reset();
    if (std::strcmp(argv[2], "named") == 0)
        faultinject_refuse_open_flags(O_TMPFILE, EOPNOTSUPP);
    faultinject_hold("write", 2);

    QByteArray outcome = "done";
    std::thread copy([&] {
        try {
            if (!FileOperations::CopyFileInBlocks(source, destination,
                    replace ? FileOperations::ReplaceExisting : FileOperations::KeepExisting))
                outcome = "cancelled";
        } catch (const Exception &error) {
            outcome = error.message().toUtf8();
        }
    });
    while (!faultinject_holding())
        ::usleep(1000);
    std::printf("holding\n");
    std::fflush(stdout);

    // The ending signals go to the copy's thread, as they may in the program. This thread
    // waits in a read that ThreadSanitizer does not see as blocking, and it would hold a
    // signal back until the read returned.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    faultinject_release();
    copy.join();
    std::printf("%s\n", outcome.constData());
    return 0;
}

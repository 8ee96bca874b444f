/*
 * Routes SIGTERM, SIGINT and SIGHUP either into the Qt event loop or into a flag. quitOnTerminate
 * makes a non-blocking self-pipe, watches its read end with a socket notifier and installs a
 * handler that writes one byte, so the quit happens on the event loop. flagTerminateRequests
 * installs a handler that only sets a flag, which terminateRequested reads.
 */
#include "core/QuitOnTerminate.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarvique {

namespace {

// The signal handler may only write to this pipe; the event loop reads the other end.
int terminatePipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    // The result is ignored: with the pipe non-blocking, a full pipe fails at once instead of
    // stalling the handler.
    [[maybe_unused]] const ssize_t written = ::write(terminatePipe[1], &byte, 1);
}

volatile std::sig_atomic_t terminateFlag = 0;

void onTerminateFlag(int)
{
    terminateFlag = 1;
}

void handleTerminateSignals(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void quitOnPipe()
{
    char byte;
    [[maybe_unused]] const ssize_t drained = ::read(terminatePipe[0], &byte, 1);
    QCoreApplication::quit();
}

} // namespace

void quitOnTerminate(QCoreApplication &app)
{
    // When no pipe can be made, no handler is installed and the signals keep their default action.
    if (::pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminatePipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &quitOnPipe);
    handleTerminateSignals(onTerminate);
}

void flagTerminateRequests()
{
    handleTerminateSignals(onTerminateFlag);
}

bool terminateRequested()
{
    return terminateFlag != 0;
}

} // namespace tarvique

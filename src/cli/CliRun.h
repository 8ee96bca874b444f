#pragma once

#include "cli/CliOptions.h"

class QIODevice;

namespace tarvique {

// The exit codes of tarvique-cli: scripts depend on them.
enum ExitCode {
    ExitSuccess = 0,
    ExitIoFailure = 1,
    ExitUsageError = 2,
    ExitDataError = 3,
    ExitCheckFailed = 4,
    ExitInterrupted = 130,
};

// Where a run of the tool reads and writes: data on the output, messages (and progress, when a
// person watches them on a terminal) on the other stream.
struct CliStreams {
    QIODevice &input;
    QIODevice &output;
    QIODevice &messages;
    bool messagesOnTerminal = false;
};

// The whole command line, as tarvique-cli runs it; returns the exit code.
int runCommandLine(const QStringList &arguments, bool chinese, CliStreams &streams);

} // namespace tarvique

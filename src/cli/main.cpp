#include "cli/CliRun.h"
#include "core/QuitOnTerminate.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <csignal>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvique-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIQUE_VERSION));
    tarvique::flagTerminateRequests();
    // Past a file size limit (ulimit -f) a write fails with the system's reason instead of
    // the signal ending the tool before it can say so or take its temporary files back.
    std::signal(SIGXFSZ, SIG_IGN);
    QFile input, output, messages;
    // By descriptor, not through stdio: every write is the system's, its failure seen at once
    // rather than lost in a buffer flushed at exit.
    input.open(STDIN_FILENO, QIODevice::ReadOnly);
    output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    messages.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    tarvique::CliStreams streams{input, output, messages, ::isatty(STDERR_FILENO) == 1};
    const bool chinese = QLocale::system().language() == QLocale::Chinese;
    return tarvique::runCommandLine(QCoreApplication::arguments(), chinese, streams);
}

#include "cli/CliRun.h"
#include "core/QuitOnTerminate.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvique-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIQUE_VERSION));
    tarvique::flagTerminateRequests();
    QFile input, output, messages;
    input.open(stdin, QIODevice::ReadOnly);
    output.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    messages.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    tarvique::CliStreams streams{input, output, messages, ::isatty(STDERR_FILENO) == 1};
    const bool chinese = QLocale::system().language() == QLocale::Chinese;
    return tarvique::runCommandLine(QCoreApplication::arguments(), chinese, streams);
}

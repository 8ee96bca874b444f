// Streaming scheme four on 200 keywords (64,684,950 lines) to a file, as the window does
// it for runs too large for the list, against plain sequential writing of as many bytes.
#include "core/Export.h"
#include "core/SchemeRun.h"
#include "core/FileSink.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using namespace tarvique;

namespace {

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

double streamScheme(const QString &path, qint64 *bytes)
{
    QStringList keywords;
    for (int i = 0; i < 200; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    const QByteArray encoding("UTF-8");
    auto sink = std::make_unique<FileSink>(path, encoding, exportPhrases(QStringLiteral("手机"), keywords, 4, encoding));
    sink->open();
    SchemeRun run(std::move(sink));
    QEventLoop loop;
    QObject::connect(&run, &SchemeRun::ended, &loop, &QEventLoop::quit);
    const double seconds = secondsOf([&] {
        run.start();
        loop.exec();
    });
    *bytes = QFileInfo(path).size();
    return seconds;
}

// Writes as many bytes from one 8 MiB buffer, then syncs, as the committed stream does.
double writeSequentially(const QString &path, qint64 bytes)
{
    const QByteArray block(8 << 20, 'x');
    return secondsOf([&] {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (qint64 left = bytes; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        file.flush();
        fsync(file.handle());
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/stream-XXXXXX")
                               : QString());
    const qint64 peakBefore = peakResidentKiB();
    // The two take turns, so both see the same machine (the first large write after
    // start-up is much slower than later ones); the best round of each counts.
    qint64 bytes = 0;
    double streamed = 1e9;
    double plain = 1e9;
    for (int round = 0; round < 2; ++round) {
        streamed = std::min(streamed, streamScheme(dir.filePath("streamed.txt"), &bytes));
        QFile::remove(dir.filePath("streamed.txt"));
        plain = std::min(plain, writeSequentially(dir.filePath("plain.bin"), bytes));
        QFile::remove(dir.filePath("plain.bin"));
    }
    const qint64 peakAfter = peakResidentKiB();
    std::printf("scheme four, 200 keywords, streamed to a file: %.2f GB\n", bytes / 1e9);
    std::printf("streamed export         %8.2f s  (%.0f MB/s)\n", streamed, bytes / streamed / 1e6);
    std::printf("sequential write        %8.2f s  (%.0f MB/s)\n", plain, bytes / plain / 1e6);
    std::printf("streamed speed / write speed: %.0f%%  (target >= 50%%)\n", 100 * plain / streamed);
    std::printf("peak memory: %lld MiB before, %lld MiB after the stream\n", peakBefore / 1024,
                peakAfter / 1024);
    return 0;
}

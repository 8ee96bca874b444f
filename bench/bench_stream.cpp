// Streaming scheme four on 200 keywords (64,684,950 lines, 3.7 GB) to a file, as the
// window does it for runs too large for the list, against writing as many bytes the same
// way without generating them: in writes of the stream's own average size, through a
// QSaveFile committed as the export commits it (on Linux: an unnamed temporary file
// beside the target, fdatasync, then linked into place).
// Usage: bench_stream DIR [KEYWORDS]; fewer keywords than 200 make smaller files.
#include "Timing.h"
#include "core/Export.h"
#include "core/RunWriter.h"
#include "core/SchemeRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace tarvique;

namespace {

constexpr int kRounds = 2;
const QByteArray kEncoding("UTF-8");

QStringList benchKeywords(int count)
{
    QStringList keywords;
    for (int i = 0; i < count; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    return keywords;
}

EncodedPhraseGenerator benchPhrases(const QStringList &keywords)
{
    return exportPhrases({QStringLiteral("手机"), keywords, 4}, kEncoding);
}

// One phrase a line in UTF-8, as the export writes plain text.
ExportProfile utf8Text()
{
    ExportProfile profile;
    profile.encoding = TextEncoding::Utf8;
    return profile;
}

// A number from one of the kernel's "label value" files about this process.
qint64 processFigure(const char *file, QByteArrayView label)
{
    QFile figures(QString::fromLatin1(file));
    figures.open(QIODevice::ReadOnly);
    for (const QByteArray &line : figures.readAll().split('\n'))
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

qint64 peakResidentKiB()
{
    return processFigure("/proc/self/status", "VmHWM:");
}

// Write calls of the whole process: while a stream runs they are its own, but for an
// event-loop wake-up or two, so its bytes over their count give its average write.
qint64 writeCalls()
{
    return processFigure("/proc/self/io", "syscw:");
}

struct Stream {
    double seconds = 0;
    qint64 bytes = 0;
    qint64 averageWrite = 0;
};

// The file goes once it is measured, so the disk holds one at a time and no later write
// pays for freeing an old one.
Stream streamScheme(const QString &path, const QStringList &keywords)
{
    std::unique_ptr<RunWriter> writer =
        makeRunWriter({QStringLiteral("手机"), keywords, 4}, utf8Text(), path);
    writer->open();
    SchemeRun run(std::move(writer));
    QEventLoop loop;
    QObject::connect(&run, &SchemeRun::ended, &loop, &QEventLoop::quit);
    const qint64 callsBefore = writeCalls();
    const double seconds = secondsOf([&] {
        run.start();
        loop.exec();
    });
    const qint64 calls = std::max<qint64>(writeCalls() - callsBefore, 1);
    const qint64 bytes = QFileInfo(path).size();
    QFile::remove(path);
    return {seconds, bytes, bytes / calls};
}

// One write's worth of the export's own text, for the reference to write over and over.
QByteArray exportTextBlock(const QStringList &keywords, qint64 size)
{
    EncodedPhraseGenerator phrases = benchPhrases(keywords);
    QByteArray block;
    while (block.size() < size && !phrases.atEnd())
        phrases.appendTo(block, 10'000);
    block.truncate(size);
    return block;
}

// Writes as many bytes from the block, then flushes and commits as
// ReplacingTextFile::commit does.
double writeLikeTheExport(const QString &path, qint64 bytes, const QByteArray &block)
{
    const double seconds = secondsOf([&] {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        for (qint64 left = bytes; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        file.flush();
        file.commit();
    });
    QFile::remove(path);
    return seconds;
}

// Seconds to write a run through the sink the window makes for it, piece by piece.
double writeThroughSink(const RunPhrases &run, const QString &path, const std::optional<SkipRules> &skip,
                        qint64 *skipped)
{
    const double seconds = secondsOf([&] {
        const std::unique_ptr<RunWriter> sink = makeRunWriter(run, utf8Text(), path, skip);
        sink->open();
        while (sink->produced() < sink->total())
            sink->takeNext(4 << 20);
        sink->finish();
        *skipped = sink->skipped();
    });
    QFile::remove(path);
    return seconds;
}

// A streamed run that leaves out the phrases over 39 bytes (Baidu's way of counting; each
// phrase judged by its parts) against the same run written whole: scheme four on 100 keywords.
void benchSkippingStream(const QTemporaryDir &dir)
{
    const RunPhrases run{QStringLiteral("手机"), benchKeywords(100), 4, JoinMode::Blank, {}};
    SkipRules baidu{PlatformRules::defaults(Platform::Baidu), {.encoding = kEncoding}};
    baidu.rules.maxLength = 39;
    const QString path = dir.filePath("skipping.txt");
    double whole = 1e9;
    double skipping = 1e9;
    qint64 skipped = 0;
    for (int round = 0; round < kRounds; ++round) {
        whole = std::min(whole, writeThroughSink(run, path, std::nullopt, &skipped));
        skipping = std::min(skipping, writeThroughSink(run, path, baidu, &skipped));
    }
    std::printf("scheme four, 100 keywords, streamed: whole %.2f s; leaving out those over 39 bytes "
                "(%lld phrases) %.2f s\n",
                whole, (long long)skipped, skipping);
    printTarget("streamed run leaving phrases out / whole", skipping / whole, 2, "x", Goal::AtMost, 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/stream-XXXXXX")
                               : QString());
    const int keywordCount = argc > 2 ? QByteArray(argv[2]).toInt() : 200;
    const QStringList keywords = benchKeywords(keywordCount);
    const QString streamedPath = dir.filePath("streamed.txt");
    const QString referencePath = dir.filePath("reference.txt");

    benchSkippingStream(dir);
    const qint64 peakBefore = peakResidentKiB();
    const Stream stream = streamScheme(streamedPath, keywords);
    const qint64 peakAfter = peakResidentKiB();
    if (stream.bytes == 0) {
        std::printf("the stream wrote no file: is there room under %s?\n", qPrintable(dir.path()));
        return 0;
    }
    const QByteArray block = exportTextBlock(keywords, stream.averageWrite);
    // The two take turns, so both see the same machine (the first large write after
    // start-up is much slower than later ones); the best round of each counts.
    double streamed = stream.seconds;
    double reference = writeLikeTheExport(referencePath, stream.bytes, block);
    for (int round = 1; round < kRounds; ++round) {
        streamed = std::min(streamed, streamScheme(streamedPath, keywords).seconds);
        reference = std::min(reference, writeLikeTheExport(referencePath, stream.bytes, block));
    }

    std::printf(
        "scheme four, %d keywords, streamed to a file: %lld lines, %.2f GB in writes of %.1f MB on average\n",
        keywordCount, (long long)benchPhrases(keywords).total(), stream.bytes / 1e9,
        stream.averageWrite / 1e6);
    std::printf("streamed export         %8.2f s  (%.0f MB/s)\n", streamed, stream.bytes / streamed / 1e6);
    std::printf("reference write         %8.2f s  (%.0f MB/s; as many bytes, writes as large, same commit)\n",
                reference, stream.bytes / reference / 1e6);
    printTarget("streamed speed / reference speed", 100 * reference / streamed, 0, "%", Goal::AtLeast, 50);
    std::printf("peak memory: %lld MiB before, %lld MiB after the stream\n", peakBefore / 1024,
                peakAfter / 1024);
    return 0;
}

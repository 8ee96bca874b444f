// Speed of the phrase engine: scheme four on 100 keywords (3,921,225 lines) against
// filling newly allocated memory of the same size, and against a plain Python script.
// The engine asks for huge pages for a text this large; the fill is measured both
// plainly and asking for them too, which shows the engine's own speed.
#include "core/HugePages.h"
#include "core/PhraseGenerator.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace tarvique;

namespace {

constexpr int kRounds = 7;

QStringList benchKeywords()
{
    QStringList keywords;
    for (int i = 0; i < 100; ++i)
        keywords.append(i % 2 ? QStringLiteral("价格%1").arg(i) : QStringLiteral("kw%1").arg(i));
    return keywords;
}

// Writing the same number of bytes into memory that is newly allocated for each round,
// with or without asking for huge pages as the engine does for large texts.
void fillNewMemory(size_t bytes, bool hugePages)
{
    std::unique_ptr<char[]> memory(new char[bytes]);
    if (hugePages)
        adviseHugePages(memory.get(), bytes);
    std::memset(memory.get(), 'x', bytes);
    asm volatile("" : : "r"(memory.get()) : "memory");
}

struct PythonRun {
    double seconds = 0;
    QByteArray md5;
};

PythonRun runPythonReference(const QString &main, const QStringList &keywords)
{
    QTemporaryDir dir;
    QFile list(dir.filePath("keywords.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return {};
    list.write(keywords.join(u'\n').toUtf8());
    list.close();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(BENCH_DIR "/reference_itertools.py"), main, "4", list.fileName()});
    python.waitForFinished(-1);
    const QList<QByteArray> fields = python.readAllStandardOutput().trimmed().split(' ');
    return fields.size() == 2 ? PythonRun{fields[0].toDouble(), fields[1]} : PythonRun{};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString main = QStringLiteral("手机");
    const QStringList keywords = benchKeywords();

    // The two take turns, so both see the same machine; the best round of each counts.
    QString text;
    double engine = 1e9;
    double memory = 1e9;
    double plainMemory = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        text = QString();
        engine = std::min(engine, secondsOf([&] { text = PhraseGenerator(main, keywords, 4).buildAll(); }));
        const size_t bytes = size_t(text.size()) * sizeof(QChar);
        memory = std::min(memory, secondsOf([bytes] { fillNewMemory(bytes, true); }));
        plainMemory = std::min(plainMemory, secondsOf([bytes] { fillNewMemory(bytes, false); }));
    }
    const size_t bytes = size_t(text.size()) * sizeof(QChar);
    const QByteArray md5 = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
    const PythonRun python = runPythonReference(main, keywords);

    std::printf("scheme four, 100 keywords: %lld lines, %.1f MB of text\n",
                (long long)PhraseGenerator(main, keywords, 4).total(), bytes / 1e6);
    std::printf("engine                 %8.3f s  (%.0f MB/s)\n", engine, bytes / engine / 1e6);
    std::printf("fill new memory        %8.3f s  (%.0f MB/s)\n", plainMemory, bytes / plainMemory / 1e6);
    std::printf("  asking for huge pages %7.3f s  (%.0f MB/s)\n", memory, bytes / memory / 1e6);
    std::printf("python itertools       %8.3f s  (same text: %s)\n", python.seconds,
                python.md5 == md5 ? "yes" : "NO");
    std::printf("engine speed / memory fill speed: %.0f%%  (target >= 60%%)\n", 100 * plainMemory / engine);
    std::printf("  against the fill that asks for huge pages too: %.0f%%\n", 100 * memory / engine);
    std::printf("engine vs python: %.1fx faster  (target >= 20x)\n", python.seconds / engine);
    return python.md5 == md5 ? 0 : 1;
}

// Speed of the phrase engine: scheme four on 100 keywords (3,921,225 lines) against
// filling as many bytes of newly allocated memory, and against a plain Python script; and
// the keywords in any order (scheme four on 50 keywords, 5,527,200 lines) against it.
// The engine asks for huge pages for a text this large, so the fill it is held to asks
// for them too; the fill without them is shown as context, for what that help is worth.
#include "Timing.h"
#include "core/HugePages.h"
#include "core/PhraseGenerator.h"
#include "core/PlatformCheck.h"
#include "core/PlatformRules.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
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

enum class PageAdvice { None, HugePages };

// Writes the bytes into memory allocated for this call alone, as the engine writes its
// text into a string allocated for it.
void fillNewMemory(size_t bytes, PageAdvice advice)
{
    std::unique_ptr<char[]> memory(new char[bytes]);
    if (advice == PageAdvice::HugePages)
        adviseHugePages(memory.get(), bytes);
    std::memset(memory.get(), 'x', bytes);
    asm volatile("" : : "r"(memory.get()) : "memory");
}

void printSpeed(const char *name, double seconds, size_t bytes)
{
    std::printf("%-40s %7.3f s  (%.0f MB/s)\n", name, seconds, bytes / seconds / 1e6);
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

// The same count in the smart joins, where a seam's blank depends on the parts it joins:
// 1,000 keywords, Chinese and Latin in turn, scheme four, exact.
void benchSmartJoinCount(const QStringList &chinese)
{
    QStringList keywords;
    for (qsizetype i = 0; i < chinese.size(); ++i)
        keywords.append(i % 2 == 0 ? chinese[i] : QStringLiteral("iPhone%1").arg(i));
    for (Platform platform : {Platform::Baidu, Platform::Google}) {
        std::optional<ViolationCount> counted;
        const double seconds = secondsOf([&] {
            counted = countViolations({QStringLiteral("手机"), keywords, 4, JoinMode::SmartSpaced},
                                      PlatformRules::defaults(platform), {});
        });
        std::printf("counting in the smart join, %s's limits, 1,000 keywords, scheme four: %.3f s (%lld of "
                    "them, %s)\n",
                    qPrintable(platformName(platform)), seconds,
                    (long long)counted.value_or(ViolationCount{}).count,
                    counted && counted->exact ? "exact" : "a bound");
    }
}

// The count of phrases that break a platform's rules, before a run: 10,000 keywords,
// scheme four (416,416,712,497,500 phrases), Baidu's 40 bytes and Google's 80 characters
// and 10 words.
void benchViolationCount()
{
    QStringList keywords;
    for (int i = 0; i < 10'000; ++i)
        keywords.append(QStringLiteral("关键词 %1").arg(i));
    for (Platform platform : {Platform::Baidu, Platform::Google}) {
        const PlatformRules rules = PlatformRules::defaults(platform);
        std::optional<ViolationCount> counted;
        const double seconds = secondsOf([&] {
            counted = countViolations({QStringLiteral("手机"), keywords, 4}, rules, {});
        });
        std::printf(
            "counting the phrases over %s's limits, 10,000 keywords, scheme four: %.3f s (%lld of them)\n",
            qPrintable(platformName(platform)), seconds, (long long)counted.value_or(ViolationCount{}).count);
    }
    // The largest limits the fields take, which no phrase of these keywords reaches: the count
    // costs what the phrases can reach, not what the limits allow.
    PlatformRules widest = PlatformRules::defaults(Platform::Google);
    widest.maxLength = kMaxLengthLimit;
    widest.maxWords = kMaxWordsLimit;
    const QStringList thousand = keywords.mid(0, 1'000);
    std::optional<ViolationCount> counted;
    const double seconds = secondsOf([&] {
        counted = countViolations({QStringLiteral("手机"), thousand, 4}, widest, {});
    });
    std::printf(
        "counting under 10,000 characters and 1,000 words, 1,000 keywords, scheme four: %.3f s (%lld of "
        "them)\n",
        seconds, (long long)counted.value_or(ViolationCount{}).count);
    benchSmartJoinCount(thousand);
}

// A run that leaves out the phrases breaking the rules, against the same run numbered by the
// engine, both in the pieces a run into the list takes (4 M characters): scheme four on 100
// keywords, 30 bytes counted as Baidu counts them, each phrase judged by its parts (as runs in the constant
// joins are) and each by its text (as in the smart joins), checked as GBK.
void benchSkipping(const QString &main, const QStringList &keywords)
{
    constexpr qint64 kPiece = 4 << 20;
    const PhraseGenerator::Style unnumbered{.numbered = false};
    PlatformRules baidu = PlatformRules::defaults(Platform::Baidu);
    baidu.maxLength = 30; // leaves out one phrase in 18
    double plain = 1e9;
    double byParts = 1e9;
    double byText = 1e9;
    qint64 skipped = 0;
    QString chunk;
    QString kept;
    for (int round = 0; round < 3; ++round) {
        plain = std::min(plain, secondsOf([&] {
                             PhraseGenerator phrases(main, keywords, 4);
                             while (!phrases.atEnd()) {
                                 chunk.resize(0);
                                 phrases.appendTo(chunk, phrases.total(), kPiece);
                             }
                         }));
        for (auto [parts, seconds] : {std::pair{true, &byParts}, std::pair{false, &byText}}) {
            *seconds = std::min(*seconds, secondsOf([&] {
                PhraseGenerator phrases(main, keywords, 4, 1, unnumbered);
                const CheckContext gbk{.encoding = "GBK"};
                KeptPhrases filter(baidu, gbk, 1, false,
                                   parts ? RunVerdicts::of({main, keywords, 4}, baidu, gbk) : std::nullopt);
                while (!phrases.atEnd()) {
                    chunk.resize(0);
                    kept.resize(0);
                    phrases.appendTo(chunk, phrases.total(), kPiece);
                    filter.appendKept(chunk, kept);
                }
                skipped = filter.skipped();
            }));
        }
    }
    std::printf("scheme four, 100 keywords, in 4 M-character pieces: numbered by the engine %.3f s; "
                "leaving out those over 30 bytes (%lld phrases): %.3f s judged by parts, %.3f s by text\n",
                plain, (long long)skipped, byParts, byText);
    printTarget("run leaving phrases out, judged by parts / plain run", byParts / plain, 2, "x", Goal::AtMost,
                2);
}

// Every line in any order has a head of its own, where list order shares one head among a
// row of lines: the cost of that, in characters a second against the list order's.
void benchAnyOrder(const QString &main, const QStringList &keywords)
{
    const QStringList fifty = keywords.mid(0, 50);
    const PhraseGenerator::Style anyOrder{.anyOrder = true};
    double listOrder = 1e9;
    double everyOrder = 1e9;
    qint64 listCharacters = 0;
    qint64 anyOrderCharacters = 0;
    for (int round = 0; round < kRounds; ++round) {
        listOrder = std::min(listOrder, secondsOf([&] {
                                 listCharacters = PhraseGenerator(main, keywords, 4).buildAll().size();
                             }));
        everyOrder = std::min(everyOrder, secondsOf([&] {
                                  anyOrderCharacters =
                                      PhraseGenerator(main, fifty, 4, 1, anyOrder).buildAll().size();
                              }));
    }
    const qint64 lines = schemePhraseCount(50, 4, true);
    std::printf(
        "scheme four in any order, 50 keywords: %lld lines, %.1f MB of text in %.3f s (%.1f M lines/s); "
        "list order, 100 keywords: %.1f MB in %.3f s\n",
        (long long)lines, anyOrderCharacters * 2 / 1e6, everyOrder, lines / everyOrder / 1e6,
        listCharacters * 2 / 1e6, listOrder);
    const double speedRatio =
        (double(anyOrderCharacters) / everyOrder) / (double(listCharacters) / listOrder);
    std::printf("any order speed / list order speed, in characters: %.0f%% (no target)\n", 100 * speedRatio);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchViolationCount();
    const QString main = QStringLiteral("手机");
    const QStringList keywords = benchKeywords();
    benchSkipping(main, keywords);
    benchAnyOrder(main, keywords);

    // They take turns, so all see the same machine; the best round of each counts.
    QString text;
    double engine = 1e9;
    double smart = 1e9;
    double fill = 1e9;
    double plainFill = 1e9;
    const PhraseGenerator::Style smartStyle{.join = JoinMode::Smart};
    for (int round = 0; round < kRounds; ++round) {
        text = QString();
        smart =
            std::min(smart, secondsOf([&] { PhraseGenerator(main, keywords, 4, 1, smartStyle).buildAll(); }));
        engine = std::min(engine, secondsOf([&] { text = PhraseGenerator(main, keywords, 4).buildAll(); }));
        const size_t bytes = size_t(text.size()) * sizeof(QChar);
        fill = std::min(fill, secondsOf([bytes] { fillNewMemory(bytes, PageAdvice::HugePages); }));
        plainFill = std::min(plainFill, secondsOf([bytes] { fillNewMemory(bytes, PageAdvice::None); }));
    }
    const size_t bytes = size_t(text.size()) * sizeof(QChar);
    const QByteArray md5 = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
    const PythonRun python = runPythonReference(main, keywords);

    std::printf("scheme four, 100 keywords: %lld lines, %.1f MB of text\n",
                (long long)PhraseGenerator(main, keywords, 4).total(), bytes / 1e6);
    printSpeed("engine", engine, bytes);
    std::printf("%-40s %7.3f s\n", "engine, smart joining", smart);
    printSpeed("fill of new memory, with huge pages", fill, bytes);
    printSpeed("context: the fill without huge pages", plainFill, bytes);
    std::printf("%-40s %7.3f s  (same text: %s)\n", "python itertools", python.seconds,
                python.md5 == md5 ? "yes" : "NO");
    printTarget("engine speed / fill speed, both with huge pages", 100 * fill / engine, 0, "%", Goal::AtLeast,
                60);
    printTarget("engine speed / python speed", python.seconds / engine, 1, "x", Goal::AtLeast, 20);
    printTarget("smart joining / blank joining, same input", smart / engine, 2, "x", Goal::AtMost, 1.3);
    return python.md5 == md5 ? 0 : 1;
}

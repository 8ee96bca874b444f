// Combination runs (--group) against scheme runs of as many bytes, filtered against unfiltered,
// and the command-line tool's peak memory.
//   1. Three groups of 100 words, one pattern (1,000,000 phrases) to a file, against scheme
//      three on 183 keywords of the same length (1,004,731 phrases), by time per byte written.
//   2. The same with 100 包含 and 100 不包含 words and a 1,000,000-line exclude list, against 1:
//      a list of shorter lines, which their length rules out, and one whose lines are as long
//      as the phrases.
//   3. tarvique-cli's peak resident memory on that run, and on 27,000,000 phrases to
//      /dev/null, against 64 MB plus the exclude list's file.
// Usage: bench_groups DIR
#include "Timing.h"
#include "core/RunWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace tarvique;

namespace {

constexpr int kRounds = 3;

// Words of four characters, as a group of a practitioner's holds: 地域12 ...
QStringList words(const QString &stem, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(stem + QString::number(i + 10).right(2));
    return list;
}

GroupRun threeGroups(int wordsEach)
{
    return GroupRun{.groups = {{u"地域"_qs, words(u"城市"_qs, wordsEach), false},
                               {u"产品"_qs, words(u"鲜花"_qs, wordsEach), false},
                               {u"修饰"_qs, words(u"速递"_qs, wordsEach), false}},
                    .patterns = {},
                    .join = JoinMode::Blank,
                    .custom = {},
                    .filters = {}};
}

ExportProfile utf8Text()
{
    ExportProfile profile;
    profile.encoding = TextEncoding::Utf8;
    profile.eol = LineEnd::Lf;
    return profile;
}

template <typename Writer>
bool writeAll(Writer &writer)
{
    bool written = writer.open();
    while (written && writer.produced() < writer.total())
        written = writer.takeNext(1 << 20).has_value();
    return written && writer.finish();
}

// The best of a few rounds' seconds per byte written to path.
template <typename MakeWriter>
double secondsPerByte(const QString &path, MakeWriter makeWriter)
{
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<RunWriter> writer = makeWriter();
        const double seconds = secondsOf([&] { writeAll(*writer); });
        best = std::min(best, seconds / double(QFileInfo(path).size()));
    }
    return best;
}

QString writeExcludeList(const QString &path, int lines)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < lines; ++i)
        file.write(QStringLiteral("旧词%1 鲜花%2\n").arg(i).arg(i % 97).toUtf8());
    return path;
}

// As many lines as the phrases, each as long as one and none of them: 城市12 旧词34 速递56.
std::shared_ptr<ExcludeList> phraseLongList()
{
    auto list = std::make_shared<ExcludeList>();
    const QStringList cities = words(u"城市"_qs, 100);
    const QStringList old = words(u"旧词"_qs, 100);
    const QStringList ways = words(u"速递"_qs, 100);
    for (const QString &city : cities) {
        for (const QString &word : old) {
            for (const QString &way : ways)
                list->addLine(QString(city + u' ' + word + u' ' + way));
        }
    }
    return list;
}

// The best of a few rounds of each, taken in turn: seconds unfiltered and filtered.
std::pair<double, double> filteredAgainstUnfiltered(const QString &out, const GroupRun &filtered)
{
    double unfiltered = 1e9;
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        unfiltered = std::min(unfiltered, secondsOf([&] {
                                  RunWriter writer(out, utf8Text(), GroupWriting{threeGroups(100)});
                                  writeAll(writer);
                              }));
        best = std::min(best, secondsOf([&] {
                            RunWriter writer(out, utf8Text(), GroupWriting{filtered});
                            writeAll(writer);
                        }));
    }
    return {unfiltered, best};
}

GroupFilters benchFilters(const std::shared_ptr<const ExcludeList> &exclude)
{
    GroupFilters filters;
    filters.onlyWith = words(u"鲜花"_qs, 100);
    filters.without = words(u"缺货"_qs, 100);
    filters.exclude = exclude;
    return filters;
}

// Peak resident kilobytes of a run of tarvique-cli, as a parent of its own alone sees it.
long cliPeakKilobytes(const QStringList &arguments)
{
    QProcess parent;
    parent.start("python3", QStringList{"-c",
                                        "import resource, subprocess, sys\n"
                                        "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL)\n"
                                        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)",
                                        TARVIQUE_CLI}
                                + arguments);
    parent.waitForFinished(-1);
    return parent.readAllStandardOutput().trimmed().toLong();
}

QString writeGroupFile(const QString &path, const QStringList &lines)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_groups DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString out = dir + u"/groups.txt";

    const double scheme = secondsPerByte(out, [&] {
        return std::make_unique<RunWriter>(out, utf8Text(), QList{RunPhrases{{}, words(u"关键"_qs, 183), 3}});
    });
    const double groups = secondsPerByte(
        out, [&] { return std::make_unique<RunWriter>(out, utf8Text(), GroupWriting{threeGroups(100)}); });
    std::printf("groups %.2f ns/byte, scheme %.2f ns/byte\n", groups * 1e9, scheme * 1e9);
    printTarget("1,000,000 phrases of three groups / scheme run, per byte", groups / scheme, 2, "x",
                Goal::AtMost, 1.5);

    const QString listPath = writeExcludeList(dir + u"/exclude.txt", 1'000'000);
    auto exclude = std::make_shared<ExcludeList>();
    const double hashing = secondsOf([&] {
        QFile list(listPath);
        list.open(QIODevice::ReadOnly);
        while (!list.atEnd())
            exclude->addLine(QString::fromUtf8(list.readLine()).chopped(1)); // as the reader gives them
    });
    std::printf("exclude list of %lld lines hashed in %.2f s\n", qlonglong(exclude->size()), hashing);
    GroupRun filtered = threeGroups(100);
    filtered.filters = benchFilters(exclude);
    const auto [unfilteredSeconds, filteredSeconds] = filteredAgainstUnfiltered(out, filtered);
    std::printf("unfiltered %.3f s, filtered %.3f s\n", unfilteredSeconds, filteredSeconds);
    printTarget("100 包含 + 100 不包含 words and 1,000,000 excluded lines / unfiltered",
                filteredSeconds / unfilteredSeconds, 2, "x", Goal::AtMost, 2);
    filtered.filters = benchFilters(phraseLongList());
    const auto [unfilteredAgain, filteredLong] = filteredAgainstUnfiltered(out, filtered);
    std::printf("unfiltered %.3f s, filtered %.3f s\n", unfilteredAgain, filteredLong);
    printTarget("the same, the excluded lines as long as the phrases / unfiltered",
                filteredLong / unfilteredAgain, 2, "x", Goal::AtMost, 2);

    const double listMegabytes = double(QFileInfo(listPath).size()) / (1 << 20);
    QStringList arguments;
    for (const WordGroup &group : threeGroups(300).groups)
        arguments << "--group"
                  << group.name + u'=' + writeGroupFile(dir + u'/' + group.name + u".txt", group.words);
    const long large = cliPeakKilobytes(arguments + QStringList{"-o", "/dev/null"});
    printTarget("tarvique-cli, 27,000,000 phrases: peak resident", large / 1024.0, 1, " MB", Goal::AtMost,
                64);
    arguments.clear();
    for (const WordGroup &group : threeGroups(100).groups)
        arguments << "--group"
                  << group.name + u'=' + writeGroupFile(dir + u'/' + group.name + u".txt", group.words);
    const long withList =
        cliPeakKilobytes(arguments + QStringList{"--exclude-list", listPath, "-o", "/dev/null"});
    std::printf("exclude list file: %.1f MB\n", listMegabytes);
    printTarget("tarvique-cli with the exclude list: peak resident - list", withList / 1024.0 - listMegabytes,
                1, " MB", Goal::AtMost, 64);
    QFile::remove(out);
    return 0;
}

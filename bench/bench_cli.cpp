// tarvique-cli as a script runs it: scheme four on 200 keywords (64,684,950 phrases) to a
// file, against writing the same bytes with one buffered write loop and against a plain
// Python script; its peak memory; how long a small run takes from start to exit; and its
// peak memory with an exclude list of a million lines as plain text and as a table.
// Usage: bench_cli DIR [KEYWORDS]; fewer keywords than 200 make smaller files.
#include "Timing.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

struct Child {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs a program to its end; its time from start to exit and its peak resident memory.
Child runChild(const QStringList &arguments)
{
    std::vector<QByteArray> owned;
    std::vector<char *> argv;
    for (const QString &argument : arguments)
        owned.push_back(argument.toLocal8Bit());
    for (QByteArray &argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    Child child;
    child.seconds = secondsOf([&] {
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return;
        rusage usage{};
        wait4(pid, &child.status, 0, &usage);
        child.peakKiB = usage.ru_maxrss;
    });
    return child;
}

QString writeKeywords(const QTemporaryDir &dir, int count)
{
    QStringList keywords;
    for (int i = 0; i < count; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    const QString path = dir.filePath(QStringLiteral("keywords-%1.txt").arg(count));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(keywords.join(u'\n').toUtf8());
    return path;
}

// As many bytes as the file holds, written from its first block over and over through
// one buffered loop, then closed.
double bufferedLoopWriting(const QString &like, const QString &path)
{
    QFile source(like);
    source.open(QIODevice::ReadOnly);
    const qint64 bytes = source.size();
    const QByteArray block = source.read(kBlockBytes);
    return secondsOf([&] {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (qint64 left = bytes; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        file.close();
    });
}

QStringList cliRun(const QString &keywords, const QString &output, const char *words)
{
    return {QStringLiteral(TARVIQUE_CLI),
            QStringLiteral("-m"),
            QStringLiteral("手机"),
            QStringLiteral("-k"),
            keywords,
            QStringLiteral("-w"),
            QString::fromLatin1(words),
            QStringLiteral("-e"),
            QStringLiteral("utf-8"),
            QStringLiteral("-q"),
            QStringLiteral("-o"),
            output};
}

void benchLargeRun(const QTemporaryDir &dir, int keywordCount)
{
    const QString keywords = writeKeywords(dir, keywordCount);
    const QString cliPath = dir.filePath(QStringLiteral("cli.txt"));
    const QString loopPath = dir.filePath(QStringLiteral("loop.txt"));
    const QString pythonPath = dir.filePath(QStringLiteral("python.txt"));
    const Child cli = runChild(cliRun(keywords, cliPath, "4"));
    const qint64 bytes = QFileInfo(cliPath).size();
    if (cli.status != 0 || bytes == 0) {
        std::printf("tarvique-cli wrote no file: is there room under %s?\n", qPrintable(dir.path()));
        return;
    }
    const double loop = bufferedLoopWriting(cliPath, loopPath);
    QFile::remove(loopPath);
    const Child python = runChild({QStringLiteral("python3"), QStringLiteral(BENCH_DIR "/reference_cli.py"),
                                   QStringLiteral("手机"), QStringLiteral("4"), keywords, pythonPath});
    const bool sameBytes = QFileInfo(pythonPath).size() == bytes;
    QFile::remove(pythonPath);
    QFile::remove(cliPath);

    std::printf("scheme four, %d keywords, to a file: %.2f GB\n", keywordCount, bytes / 1e9);
    std::printf("tarvique-cli            %8.2f s  (%.0f MB/s, start to exit)\n", cli.seconds,
                bytes / cli.seconds / 1e6);
    std::printf("buffered write loop     %8.2f s  (%.0f MB/s, the same bytes)\n", loop, bytes / loop / 1e6);
    std::printf("Python itertools        %8.2f s  (%s)\n", python.seconds,
                sameBytes ? "as many bytes" : "a different size: not like for like");
    printTarget("tarvique-cli speed / buffered loop speed", 100 * loop / cli.seconds, 0, "%", Goal::AtLeast,
                50);
    printTarget("tarvique-cli / Python", python.seconds / cli.seconds, 1, "x", Goal::AtLeast, 20);
    printTarget("tarvique-cli peak resident memory", cli.peakKiB / 1024.0, 1, " MB", Goal::AtMost, 64);
}

// The best of several small runs: the tool loads no GUI library, so it is quick to start.
void benchSmallRun(const QTemporaryDir &dir)
{
    const QString keywords = writeKeywords(dir, 10);
    double best = 1e9;
    for (int round = 0; round < 20; ++round)
        best = std::min(best,
                        runChild(cliRun(keywords, dir.filePath(QStringLiteral("small.txt")), "1-4")).seconds);
    printTarget("10 keywords, schemes one to four, start to exit", best * 1000, 1, " ms", Goal::AtMost, 50);
}

// Three groups of 100 words, and a million lines to exclude, half of them phrases the run
// makes: plain lines, or an account's table with the keyword in its second column.
void benchExcludeLists(const QTemporaryDir &dir)
{
    constexpr int kLines = 1'000'000;
    QStringList groups;
    for (const char *stem : {"地域", "产品", "修饰"}) {
        QStringList words;
        for (int word = 0; word < 100; ++word)
            words.append(QString::fromUtf8(stem) + QString::number(word));
        const QString path = dir.filePath(QString::fromUtf8(stem) + QStringLiteral(".txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(words.join(u'\n').toUtf8());
        groups << QStringLiteral("--group") << QString::fromUtf8(stem) + u'=' + path;
    }
    QFile plain(dir.filePath(QStringLiteral("exclude.txt")));
    QFile table(dir.filePath(QStringLiteral("exclude.csv")));
    plain.open(QIODevice::WriteOnly);
    table.open(QIODevice::WriteOnly);
    table.write("计划,关键词,出价\n");
    for (int line = 0; line < kLines; ++line) {
        const QByteArray phrase = line % 2 == 0 ? QByteArray("地域" + QByteArray::number(line / 10'000 % 100)
                                                             + " 产品" + QByteArray::number(line / 100 % 100)
                                                             + " 修饰" + QByteArray::number(line % 100))
                                                : QByteArray("已有" + QByteArray::number(line));
        plain.write(phrase + '\n');
        table.write("计划1,\"" + phrase + "\",1.00\n");
    }
    plain.close();
    table.close();
    std::printf("3 groups of 100 words to a file, a %d-line exclude list\n", kLines);
    long plainKiB = 0;
    for (QFile *list : {&plain, &table}) {
        const Child cli =
            runChild(QStringList{QStringLiteral(TARVIQUE_CLI)} + groups
                     + QStringList{QStringLiteral("--exclude-list"), list->fileName(), QStringLiteral("-q"),
                                   QStringLiteral("-o"), dir.filePath(QStringLiteral("excluded.txt"))});
        std::printf("%-24s %8.2f s  peak %.1f MB (%.1f MB file)%s\n", qPrintable(QFileInfo(*list).fileName()),
                    cli.seconds, cli.peakKiB / 1024.0, list->size() / 1048576.0,
                    cli.status == 0 ? "" : "  FAILED");
        plainKiB = plainKiB == 0 ? cli.peakKiB : plainKiB;
        if (list == &table)
            printTarget("peak memory, table / plain exclude list", 100.0 * cli.peakKiB / plainKiB, 0, "%",
                        Goal::AtMost, 125);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/cli-XXXXXX") : QString());
    const int keywordCount = argc > 2 ? QByteArray(argv[2]).toInt() : 200;
    benchSmallRun(dir);
    benchExcludeLists(dir);
    benchLargeRun(dir, keywordCount);
    return 0;
}

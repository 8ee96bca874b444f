#include "PhraseOracle.h"

#include <QList>

#include <algorithm>
#include <bit>

namespace testsupport {

QStringList numberedKeywords(const QString &stem, int count)
{
    QStringList keywords;
    for (int i = 0; i < count; ++i)
        keywords.append(stem + QString::number(i));
    return keywords;
}

namespace {

// Every k-tuple of distinct positions below m, counted through as a number of k digits in base m.
QList<QList<int>> distinctTuples(int m, int k)
{
    QList<QList<int>> tuples;
    QList<int> digits(k, 0);
    while (m > 0) {
        QList<int> sorted = digits;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            tuples.append(digits);
        int at = k - 1;
        while (at >= 0 && ++digits[at] == m)
            digits[at--] = 0;
        if (at < 0)
            break;
    }
    return tuples;
}

// The k-sets of positions, as bit masks with k bits set, in lexicographic order.
QList<QList<int>> positionSets(int m, int k)
{
    QList<QList<int>> sets;
    for (quint32 mask = 0; mask < (1u << m); ++mask) {
        if (std::popcount(mask) != k)
            continue;
        QList<int> positions;
        for (int i = 0; i < m; ++i)
            if (mask & (1u << i))
                positions.append(i);
        sets.append(positions);
    }
    std::sort(sets.begin(), sets.end());
    return sets;
}

// The tuples ordered by their set of positions, then by themselves.
QList<QList<int>> tuplesBySet(int m, int k)
{
    QList<QList<int>> tuples = distinctTuples(m, k);
    const auto setOf = [](QList<int> tuple) {
        std::sort(tuple.begin(), tuple.end());
        return tuple;
    };
    std::sort(tuples.begin(), tuples.end(), [&](const QList<int> &a, const QList<int> &b) {
        return std::pair(setOf(a), a) < std::pair(setOf(b), b);
    });
    return tuples;
}

} // namespace

QList<QStringList> bruteForceParts(const QString &main, const QStringList &keywords, int k, bool anyOrder)
{
    const int m = int(keywords.size());
    if (m > 24)
        qFatal("the brute force takes 24 keywords at most, not %d", m);
    const QList<QList<int>> sets = anyOrder ? tuplesBySet(m, k) : positionSets(m, k);
    QList<QStringList> phrases;
    for (const QList<int> &positions : std::as_const(sets)) {
        QStringList words{main};
        for (int at : positions)
            words.append(keywords[at]);
        phrases.append(words);
    }
    return phrases;
}

QStringList bruteForcePhrases(const QString &main, const QStringList &keywords, int k, bool anyOrder)
{
    QStringList phrases;
    for (const QStringList &parts : bruteForceParts(main, keywords, k, anyOrder))
        phrases.append(parts.join(u' '));
    return phrases;
}

QString numberedLines(const QStringList &phrases, qint64 first, const QString &separator)
{
    QStringList lines;
    for (qsizetype i = 0; i < phrases.size(); ++i) // first + i: up to the largest qint64
        lines.append(QString::number(first + i) + QStringLiteral(". ") + phrases[i]);
    return lines.join(separator);
}

QString appendedOneByOne(QString list, const QStringList &phrases)
{
    QStringList lines = list.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    qint64 lineCount = lines.size();
    // Every line appended is one line more, whether or not the list ended with a break.
    for (const QString &phrase : phrases) {
        const QString line = QString::number(++lineCount) + QStringLiteral(". ") + phrase;
        list += (list.isEmpty() || list.endsWith(u'\n')) ? line : QLatin1Char('\n') + line;
    }
    return list;
}

} // namespace testsupport

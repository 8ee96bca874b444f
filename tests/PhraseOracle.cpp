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

QList<QStringList> bruteForceParts(const QString &main, const QStringList &keywords, int k)
{
    const int m = int(keywords.size());
    if (m > 24)
        qFatal("the brute force takes 24 keywords at most, not %d", m);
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
    QList<QStringList> phrases;
    for (const QList<int> &positions : std::as_const(sets)) {
        QStringList words{main};
        for (int at : positions)
            words.append(keywords[at]);
        phrases.append(words);
    }
    return phrases;
}

QStringList bruteForcePhrases(const QString &main, const QStringList &keywords, int k)
{
    QStringList phrases;
    for (const QStringList &parts : bruteForceParts(main, keywords, k))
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

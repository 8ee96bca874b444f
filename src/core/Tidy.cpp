#include "core/Tidy.h"

#include "core/Joining.h"
#include "core/LineList.h"
#include "core/NumberedLine.h"

#include <algorithm>
#include <utility>

namespace tarvique {

namespace {

// U+3000 is made half width before inner blanks are collapsed; the other space separators
// (U+00A0 ...) become a blank here.
bool isInnerBlank(QChar c)
{
    return isBlank(c.unicode());
}

QString trimmed(const QString &line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && isEdgeBlank(line[from]))
        ++from;
    while (to > from && isEdgeBlank(line[to - 1]))
        --to;
    return line.mid(from, to - from);
}

QString collapsed(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        if (isInnerBlank(c) && out.endsWith(u' '))
            continue;
        out += isInnerBlank(c) ? QChar(u' ') : c;
    }
    return out;
}

QString halfWidth(const QString &line)
{
    QString out = line;
    for (QChar &c : out)
        c = halfWidthOf(c);
    return out;
}

} // namespace

bool isEdgeBlank(QChar c)
{
    return isBlank(c.unicode()) || c == QChar(0x200B) || c == QChar(0xFEFF);
}

QChar halfWidthOf(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A))
        return QChar(char16_t(u - 0xFEE0));
    if (u == 0x3000)
        return QChar(u' ');
    return c;
}

QString tidyKeyword(const QString &line, TidyReport *report)
{
    // Trimming comes first, so a U+3000 at an end counts as trimmed, not as made half width.
    const QString trimmedLine = trimmed(line);
    const QString narrowed = halfWidth(trimmedLine);
    QString result = collapsed(narrowed);
    if (report) {
        report->trimmed += trimmedLine.size() != line.size() ? 1 : 0;
        report->halfWidth += narrowed != trimmedLine ? 1 : 0;
        report->collapsed += result != narrowed ? 1 : 0;
    }
    return result;
}

// Trimming removes every edge blank; whatever else a line holds is left at its ends and
// neither narrowing nor collapsing turns it into a blank.
bool tidiesToBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isEdgeBlank);
}

QStringList tidyKeywords(const QStringList &lines, TidyReport *report)
{
    TidyReport counts;
    QStringList kept;
    kept.reserve(lines.size());
    QSet<QString> seen;
    seen.reserve(lines.size());
    for (const QString &line : lines) {
        TidyReport changes; // a line that goes counts only as gone
        const QString tidy = tidyKeyword(line, &changes);
        if (isBlankKeyword(tidy)) {
            ++counts.blankDropped;
            continue;
        }
        if (seen.contains(tidy)) {
            ++counts.duplicates;
            continue;
        }
        counts.trimmed += changes.trimmed;
        counts.collapsed += changes.collapsed;
        counts.halfWidth += changes.halfWidth;
        seen.insert(tidy);
        kept.append(tidy);
    }
    if (report)
        *report = counts;
    return kept;
}

void ListDeduper::addLine(QStringView line)
{
    const QStringView phrase = phraseOf(line);
    if (!phrase.isEmpty()) { // an empty line is no phrase
        const qsizetype before = m_seen.size();
        m_seen.insert(phrase.toString());
        if (m_seen.size() == before) {
            ++m_result.removed;
            return;
        }
    }
    if (m_result.remaining > 0)
        m_result.text += u'\n';
    ++m_result.remaining;
    if (isNumberedLine(line))
        m_result.text += QString::number(m_result.remaining) + kNumberSeparator + phrase;
    else
        m_result.text += line;
}

ListDedup ListDeduper::finish(bool finalLineBreak)
{
    if (finalLineBreak)
        m_result.text += u'\n';
    m_seen.clear();
    return std::exchange(m_result, {});
}

ListDedup dedupList(QStringView listText)
{
    ListDeduper deduper;
    for (QStringView line : withoutFinalLineBreak(listText).tokenize(u'\n'))
        deduper.addLine(line);
    return deduper.finish(listText.endsWith(u'\n'));
}

} // namespace tarvique

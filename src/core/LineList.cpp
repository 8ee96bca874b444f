#include "core/LineList.h"

#include <algorithm>

namespace tarvique {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

bool hasLineBreak(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isLineBreak);
}

QString withPlainLineBreaks(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows stands for both
        plain += isLineBreak(text[i]) ? QChar(u'\n') : text[i];
    }
    return plain;
}

QString singleLine(QStringView text)
{
    QString line;
    line.reserve(text.size());
    bool breakPending = false;
    for (QChar c : text) {
        if (isLineBreak(c)) {
            breakPending = !line.isEmpty();
            continue;
        }
        if (breakPending)
            line += u' ';
        breakPending = false;
        line += c;
    }
    return line;
}

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringView withoutFinalLineBreak(QStringView text)
{
    return text.endsWith(u'\n') ? text.chopped(1) : text;
}

bool isBlankKeyword(QStringView line)
{
    return line.isEmpty() || line == u" ";
}

QStringList keywordsOf(const QString &text)
{
    QStringList keywords = linesOf(text);
    keywords.removeIf([](const QString &line) { return isBlankKeyword(line); });
    return keywords;
}

} // namespace tarvique

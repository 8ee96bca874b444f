#include "core/LineList.h"

namespace tarvique {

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

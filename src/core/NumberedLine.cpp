#include "core/NumberedLine.h"

namespace tarvique {

QStringView phraseOf(QStringView line)
{
    const qsizetype at = line.indexOf(kNumberSeparator);
    return at < 0 ? line : line.mid(at + kNumberSeparator.size());
}

bool isNumberedLine(QStringView line)
{
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= u'0' && line[digits] <= u'9')
        ++digits;
    return digits > 0 && line.mid(digits).startsWith(kNumberSeparator);
}

} // namespace tarvique

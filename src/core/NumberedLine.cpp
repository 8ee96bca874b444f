#include "core/NumberedLine.h"

namespace tarvique {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// How long the number and ". " at the start of a numbered line are; 0 for any other line.
// The schemes number from 1, so a number is [1-9][0-9]*: a lone "0" or a leading zero
// ("0. x", "01. x") is something the user typed.
qsizetype numberPrefixLength(QStringView line)
{
    if (line.isEmpty() || !isDigit(line[0]) || line[0] == u'0')
        return 0;
    qsizetype digits = 1;
    while (digits < line.size() && isDigit(line[digits]))
        ++digits;
    return line.sliced(digits).startsWith(kNumberSeparator) ? digits + kNumberSeparator.size() : 0;
}

} // namespace

QStringView phraseOf(QStringView line)
{
    return line.sliced(numberPrefixLength(line));
}

bool isNumberedLine(QStringView line)
{
    return numberPrefixLength(line) > 0;
}

} // namespace tarvique

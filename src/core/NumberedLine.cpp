#include "core/NumberedLine.h"

namespace tarvique {

QStringView phraseOf(QStringView line)
{
    const qsizetype at = line.indexOf(kNumberSeparator);
    return at < 0 ? line : line.mid(at + kNumberSeparator.size());
}

} // namespace tarvique

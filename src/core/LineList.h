#pragma once

#include <QString>
#include <QStringList>

namespace tarvique {

// The line view of a text box: lines split at '\n'; a final empty line is not a line,
// so "" has no lines and "a\n" has one.
QStringList linesOf(const QString &text);

// Whether text holds a line break of any kind: LF, CR, U+2028 or U+2029.
bool hasLineBreak(QStringView text);

// Every CR LF, CR, U+2028 and U+2029 of the text as one LF: the only line break a box holds.
QString withPlainLineBreaks(QStringView text);

// Text for a one-line box: line breaks at either end dropped, every inner run of them
// one blank.
QString singleLine(QStringView text);

// The text without its final line break, if it has one: that break ends the last line.
QStringView withoutFinalLineBreak(QStringView text);

// A keyword line is blank when it is empty or exactly one blank; blank lines never enter a phrase.
bool isBlankKeyword(QStringView line);

// The non-blank lines of a keyword box, in order, duplicates kept.
QStringList keywordsOf(const QString &text);

} // namespace tarvique

#pragma once

#include <QString>
#include <QStringView>

namespace tarvique {

// A numbered line of the keyword list, as the schemes write it: a decimal number from 1 up
// without leading zeros, ". ", then the phrase ("12. 北京 鲜花"). Any other line was typed by
// hand and is a phrase as it stands, ". " inside it or not ("Dr. Who", "0. x", "007. x").
inline constexpr QStringView kNumberSeparator = u". ";

// The phrase of a list line: a numbered line without its number and ". ", any other line
// whole.
QStringView phraseOf(QStringView line);

// Whether the line is a numbered line; phraseOf strips exactly what this recognises.
bool isNumberedLine(QStringView line);

} // namespace tarvique

#pragma once

#include <QString>
#include <QStringView>

namespace tarvique {

// One line of the keyword list: a decimal number, ". ", then a phrase.
inline constexpr QStringView kNumberSeparator = u". ";

// The phrase of a list line: everything after the first ". ". A line without one
// (typed by hand) is a phrase as it stands.
QStringView phraseOf(QStringView line);

// Whether a line starts with a decimal number and ". ", as the schemes write it.
bool isNumberedLine(QStringView line);

} // namespace tarvique

#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tarvique {

// How the parts of a phrase (main keyword, secondary keywords) are joined.
enum class JoinMode {
    Blank,       // one blank between parts (the default)
    None,        // parts run together
    Smart,       // a blank only where a letter or digit meets a letter or digit
    SmartSpaced, // also where a Chinese character meets a letter or digit
    Custom,      // a separator of the user's choice
};

// The class of a code point at a seam between two parts.
enum class JoinClass : quint8 {
    Ideograph,   // Han, kana that is not punctuation, CJK strokes
    LetterDigit, // letters, marks and decimal digits that are not full width
    Space,       // a blank the user typed: never another one beside it
    Other,       // punctuation, symbols, full-width forms; also an empty part
};

// Whether a character separates words and may not stand at a keyword's ends: a tab, or any
// Unicode space separator (blank, U+00A0, U+3000 ...).
bool isBlank(char32_t c);

JoinClass joinClassOf(char32_t codePoint);
// The class of the first and of the last code point of a part (surrogate pairs decoded).
JoinClass firstJoinClass(QStringView part);
JoinClass lastJoinClass(QStringView part);

// Whether a smart mode puts a blank between a part ending in `left` and one starting
// in `right`.
bool smartJoinNeedsBlank(JoinMode mode, JoinClass left, JoinClass right);

// Whether a mode decides per seam (the smart modes) rather than with one separator.
inline bool isSmart(JoinMode mode)
{
    return mode == JoinMode::Smart || mode == JoinMode::SmartSpaced;
}

// The one separator of a constant mode ("" for none); empty for the smart modes.
QString constantSeparator(JoinMode mode, const QString &custom);

// Two parts joined as the mode joins them: the reference for every front end.
QString joinParts(JoinMode mode, const QString &custom, const QStringList &parts);

// A custom separator is 1 to 8 characters, without CR, LF or TAB.
bool isValidCustomSeparator(QStringView separator);

// The seams' classes of a run's parts, computed once: the engine looks them up per line.
struct PartClasses {
    JoinClass mainLast = JoinClass::Other;
    bool mainEmpty = true;
    std::vector<JoinClass> first;
    std::vector<JoinClass> last;

    static PartClasses of(const QString &mainKeyword, const QStringList &keywords);
};

// Names of the modes in the settings file.
QString joinModeName(JoinMode mode);
std::optional<JoinMode> joinModeNamed(QStringView name);

} // namespace tarvique

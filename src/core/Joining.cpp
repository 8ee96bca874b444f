/*
 * Classifies code points at the seam between two parts of a phrase and joins the parts by a
 * JoinMode. Constant modes put one separator between all parts. Smart modes check each seam: they
 * take the class of the last code point joined so far and the class of the first code point of the
 * next part, and add a blank only for certain pairs. PartClasses computes the same end classes
 * once for a main keyword and its keywords. The mode names for the settings file are kept in a
 * NameTable.
 */
#include "core/Joining.h"

#include "core/NameTable.h"

#include <QChar>

namespace tarvique {

namespace {

bool isFullWidth(char32_t c)
{
    // The ideographic space and the full-width forms count as Other even where their category is a
    // letter or digit, so no blank is put beside them.
    return c == 0x3000 || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

bool isLetterMarkOrDigit(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

bool isPunctuation(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isBlank(char32_t c)
{
    // A tab's category is not Separator_Space, so it is checked on its own; line breaks are not
    // blanks.
    return c == u'\t' || QChar::category(c) == QChar::Separator_Space;
}

JoinClass joinClassOf(char32_t c)
{
    // Checked first, so any whitespace, line breaks included, is Space before the script tests
    // run.
    if (QChar::isSpace(c))
        return JoinClass::Space;
    // Punctuation inside the kana block is not an ideograph; it goes on to the later tests and
    // ends as Other.
    const bool kana = c >= 0x3041 && c <= 0x30FF && !isPunctuation(c);
    if (kana || (c >= 0x31C0 && c <= 0x31FF) || QChar::script(c) == QChar::Script_Han)
        return JoinClass::Ideograph;
    if (isLetterMarkOrDigit(c) && !isFullWidth(c))
        return JoinClass::LetterDigit;
    return JoinClass::Other;
}

JoinClass firstJoinClass(QStringView part)
{
    if (part.isEmpty())
        return JoinClass::Other;
    // A lone or unpaired high surrogate is classed by its own UTF-16 unit.
    const char32_t c = QChar::isHighSurrogate(part[0].unicode()) && part.size() > 1
                               && QChar::isLowSurrogate(part[1].unicode())
                           ? QChar::surrogateToUcs4(part[0], part[1])
                           : part[0].unicode();
    return joinClassOf(c);
}

JoinClass lastJoinClass(QStringView part)
{
    if (part.isEmpty())
        return JoinClass::Other;
    const qsizetype n = part.size();
    const char32_t c =
        QChar::isLowSurrogate(part[n - 1].unicode()) && n > 1 && QChar::isHighSurrogate(part[n - 2].unicode())
            ? QChar::surrogateToUcs4(part[n - 2], part[n - 1])
            : part[n - 1].unicode();
    return joinClassOf(c);
}

bool smartJoinNeedsBlank(JoinMode mode, JoinClass left, JoinClass right)
{
    // Both smart modes add this blank: "red" + "shoes" gives "red shoes". "红" + "shoes" gives
    // "红shoes" in Smart and "红 shoes" in SmartSpaced.
    if (left == JoinClass::LetterDigit && right == JoinClass::LetterDigit)
        return true;
    if (mode != JoinMode::SmartSpaced)
        return false;
    return (left == JoinClass::Ideograph && right == JoinClass::LetterDigit)
           || (left == JoinClass::LetterDigit && right == JoinClass::Ideograph);
}

QString constantSeparator(JoinMode mode, const QString &custom)
{
    switch (mode) {
    case JoinMode::Blank:
        return QStringLiteral(" ");
    case JoinMode::Custom:
        return custom;
    default:
        return {};
    }
}

QString joinParts(JoinMode mode, const QString &custom, const QStringList &parts)
{
    if (!isSmart(mode))
        return parts.join(constantSeparator(mode, custom));
    QString joined;
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        // The class is taken from the text joined so far, so a skipped empty part never forms a
        // seam.
        if (!joined.isEmpty() && smartJoinNeedsBlank(mode, lastJoinClass(joined), firstJoinClass(part)))
            joined += u' ';
        joined += part;
    }
    return joined;
}

bool isValidCustomSeparator(QStringView separator)
{
    // Characters, not UTF-16 units: an emoji is one.
    return !separator.isEmpty() && separator.toUcs4().size() <= 8 && !separator.contains(u'\r')
           && !separator.contains(u'\n') && !separator.contains(u'\t');
}

PartClasses PartClasses::of(const QString &mainKeyword, const QStringList &keywords)
{
    PartClasses classes;
    // An empty main keyword is classed Other, so mainEmpty records that it is empty.
    classes.mainLast = lastJoinClass(mainKeyword);
    classes.mainEmpty = mainKeyword.isEmpty();
    classes.first.reserve(size_t(keywords.size()));
    classes.last.reserve(size_t(keywords.size()));
    // first[i] and last[i] are pushed in order, so both belong to keywords[i].
    for (const QString &keyword : keywords) {
        classes.first.push_back(firstJoinClass(keyword));
        classes.last.push_back(lastJoinClass(keyword));
    }
    return classes;
}

namespace {

constexpr NamedValue<JoinMode> kModeNames[] = {
    {JoinMode::Blank, u"blank"},   {JoinMode::None, u"none"},
    {JoinMode::Smart, u"smart"},   {JoinMode::SmartSpaced, u"smart-spaced"},
    {JoinMode::Custom, u"custom"},
};

constexpr NameTable<JoinMode> kModes{kModeNames};

} // namespace

QString joinModeName(JoinMode mode)
{
    return kModes.nameOf(mode).toString();
}

std::optional<JoinMode> joinModeNamed(QStringView name)
{
    return kModes.valueOf(name);
}

} // namespace tarvique

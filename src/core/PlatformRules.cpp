#include "core/PlatformRules.h"

#include "core/NameTable.h"
#include "core/PhraseGenerator.h"
#include "core/SettingText.h"

#include <QSettings>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace tarvique {

namespace {

constexpr NamedValue<Platform> kPlatformNames[] = {
    {Platform::None, u"none", u"不检查"},
    {Platform::Google, u"google", u"Google Ads"},
    {Platform::Microsoft, u"microsoft", u"Microsoft Advertising"},
    {Platform::Baidu, u"baidu", u"百度"},
    {Platform::So360, u"360", u"360"},
    {Platform::Sogou, u"sogou", u"搜狗"},
    {Platform::Shenma, u"shenma", u"神马"},
};

constexpr NameTable<Platform> kPlatforms{kPlatformNames};

constexpr NamedValue<ViolationAction> kViolationActionNames[] = {
    {ViolationAction::Ask, u"ask"},
    {ViolationAction::Skip, u"skip"},
    {ViolationAction::Export, u"export"},
};

constexpr NameTable<ViolationAction> kViolationActions{kViolationActionNames};

// Google's unsupported keyword characters.
constexpr char16_t kGoogleForbidden[] = u"!@%^*()={};~`<>?\\|";
// Match types are written with these around a phrase; inside one they would confuse it.
constexpr char16_t kMatchSymbols[] = u"\"[]";

bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7f;
}

bool startsWithBlank(QStringView text)
{
    return !text.isEmpty() && isBlank(text.front().unicode());
}

bool endsWithBlank(QStringView text)
{
    return !text.isEmpty() && isBlank(text.back().unicode());
}

constexpr char16_t kFormulaStarts[] = u"=+-@\t\r\n";

// The first character of text that is one of these, as a string; empty when none is.
QString firstOf(QStringView text, const QList<uint> &characters)
{
    for (char32_t c : text.toUcs4()) {
        if (characters.contains(c))
            return QString::fromUcs4(&c, 1);
    }
    return {};
}

// The character at `at`, a pair of surrogates taken whole (at moves to its second half); a
// lone half of a pair is a character of its own.
char32_t codePointAt(QStringView text, qsizetype &at)
{
    const char32_t c = text[at].unicode();
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(char16_t(c), text[++at].unicode());
    return c;
}

// Calls take(c) for every character of text, as codePointAt() reads them.
template <typename Take>
void forEachCodePoint(QStringView text, Take take)
{
    for (qsizetype at = 0; at < text.size(); ++at)
        take(codePointAt(text, at));
}

QString characterText(char32_t c)
{
    return c < 0x10000 ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1);
}

// What a UTF-16 unit is to keeps().
enum UnitClass : quint8 {
    kRefused = 1,   // a character no phrase may hold here
    kWide = 2,      // counts two bytes
    kBlank = 4,     // separates words
    kSurrogate = 8, // half of a pair: looked at with its other half
    kUnknown = 0x80 // not looked at yet
};

std::optional<qint64> nonNegative(const QVariant &value)
{
    bool ok = false;
    const qint64 number = settingText(value).toLongLong(&ok);
    return ok && number >= 0 ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

PhraseChecker::PhraseChecker(const PlatformRules &rules, const CheckContext &context)
    : m_rules(rules),
      m_context(context),
      m_forbidden(QStringView(rules.forbidden).toUcs4()),
      m_matchSymbols(QStringView(kMatchSymbols).toUcs4()),
      m_encodesEverything(context.encoding.compare("UTF-8", Qt::CaseInsensitive) == 0),
      m_unitClass(0x10000, kUnknown)
{
    newEncoder();
}

void PhraseChecker::newEncoder() const
{
    if (m_encodesEverything)
        m_encoder.emplace(QStringConverter::Utf8);
    else
        m_encoder.emplace(m_context.encoding.constData());
}

// A lone half of a surrogate pair is in no encoding; UTF-8 holds everything else.
bool PhraseChecker::encodable(char32_t c) const
{
    if (c >= 0xd800 && c <= 0xdfff)
        return false;
    if (m_encodesEverything || !m_encoder->isValid())
        return true;
    const QByteArray bytes = m_encoder->encode(characterText(c));
    const bool fits = !m_encoder->hasError();
    if (!fits)
        newEncoder();
    return fits;
}

bool PhraseChecker::allowed(char32_t c) const
{
    const bool refused =
        isControl(c) || m_forbidden.contains(c) || (m_context.matchTypes && m_matchSymbols.contains(c));
    return !refused && encodable(c);
}

quint8 PhraseChecker::classOf(char16_t unit) const
{
    quint8 &known = m_unitClass[unit];
    if (known & kUnknown) {
        known = QChar::isSurrogate(unit) ? quint8(kSurrogate)
                                         : quint8((allowed(unit) ? 0 : kRefused) | (unit > 0x7f ? kWide : 0)
                                                  | (isBlank(unit) ? kBlank : 0));
    }
    return known;
}

quint8 PhraseChecker::slowClassAt(QStringView text, qsizetype &at) const
{
    const char16_t unit = text[at].unicode();
    if (!QChar::isSurrogate(unit))
        return classOf(unit);
    return quint8((allowed(codePointAt(text, at)) ? 0 : kRefused) | kWide);
}

bool startsFormula(QStringView text)
{
    return !text.isEmpty() && QStringView(kFormulaStarts).contains(text.front());
}

bool PhraseChecker::startsBadly(QStringView text) const
{
    return startsWithBlank(text) || (m_context.spreadsheetText && startsFormula(text));
}

// One table look-up for nearly every unit: the engine's phrases are checked at the pace
// they are made.
bool PhraseChecker::keeps(QStringView phrase) const
{
    if (phrase.isEmpty() || startsBadly(phrase) || endsWithBlank(phrase))
        return false;
    const int wideExtra = m_rules.unit == LengthUnit::Bytes ? 1 : 0;
    qint64 length = 0;
    qint64 words = 0;
    bool inWord = false;
    quint8 seen = 0;
    for (qsizetype at = 0; at < phrase.size(); ++at) {
        quint8 c = m_unitClass[phrase[at].unicode()];
        if (c & (kUnknown | kSurrogate))
            c = slowClassAt(phrase, at);
        seen |= c;
        length += 1 + (wideExtra & (c >> 1));
        const bool blank = c & kBlank;
        words += !blank && !inWord ? 1 : 0;
        inWord = !blank;
    }
    return !(seen & kRefused) && (m_rules.maxLength == 0 || length <= m_rules.maxLength)
           && (m_rules.maxWords == 0 || words <= m_rules.maxWords);
}

PhraseChecker::Traits PhraseChecker::traitsOf(QStringView text) const
{
    Traits traits;
    traits.endsBlank = endsWithBlank(text);
    traits.halfPair = !text.isEmpty() && (text.front().isLowSurrogate() || text.back().isHighSurrogate());
    traits.length = platformLength(text, m_rules.unit);
    traits.words = wordCount(text);
    forEachCodePoint(text, [&](char32_t c) { traits.refused = traits.refused || !allowed(c); });
    return traits;
}

QString PhraseChecker::unencodableCharacter(QStringView text) const
{
    QString found;
    forEachCodePoint(text, [&](char32_t c) {
        if (found.isNull() && !encodable(c))
            found = characterText(c);
    });
    return found;
}

Problems PhraseChecker::characterProblems(QStringView text) const
{
    Problems problems;
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); }))
        problems.append({ProblemCode::ControlCharacter});
    if (const QString bad = firstOf(text, m_forbidden); !bad.isEmpty())
        problems.append({.code = ProblemCode::ForbiddenCharacter, .character = bad});
    if (const QString symbol = firstOf(text, m_matchSymbols); m_context.matchTypes && !symbol.isEmpty())
        problems.append({.code = ProblemCode::MatchSymbol, .character = symbol});
    if (const QString character = unencodableCharacter(text); !character.isEmpty())
        problems.append({.code = ProblemCode::Unencodable,
                         .character = character,
                         .encoding = m_context.encoding.toUpper()});
    return problems;
}

bool PhraseChecker::holdsBadCharacters(QStringView text) const
{
    return !characterProblems(text).isEmpty();
}

Problems PhraseChecker::problemsOf(QStringView phrase) const
{
    if (phrase.isEmpty())
        return {{ProblemCode::Empty}};
    Problems problems;
    if (startsWithBlank(phrase) || endsWithBlank(phrase))
        problems.append({ProblemCode::BlankAtEnds});
    if (const qint64 length = platformLength(phrase, m_rules.unit);
        m_rules.maxLength > 0 && length > m_rules.maxLength) {
        const ProblemCode code =
            m_rules.unit == LengthUnit::Bytes ? ProblemCode::TooManyBytes : ProblemCode::TooManyCharacters;
        problems.append({code, m_rules.maxLength, length});
    }
    if (const qint64 words = wordCount(phrase); m_rules.maxWords > 0 && words > m_rules.maxWords)
        problems.append({ProblemCode::TooManyWords, m_rules.maxWords, words});
    if (m_context.spreadsheetText && startsFormula(phrase))
        problems.append({.code = ProblemCode::FormulaStart, .character = phrase.first(1).toString()});
    return problems + characterProblems(phrase);
}

namespace {

// Counts the good phrases of a run: k-sets of keywords, in list order, whose total width
// and words stay within what is left after the parts every phrase has. A table of counts
// by (keywords chosen, width, words), each keyword taken or not in turn.
class GoodPhraseCount
{
public:
    GoodPhraseCount(int k, qint64 widthRoom, qint64 wordRoom)
        : m_k(k),
          m_widths(widthRoom + 1),
          m_words(wordRoom + 1),
          m_counts(size_t((k + 1) * m_widths * m_words), 0)
    {
        m_counts[0] = 1;
    }

    // A keyword that may stand first or last only where allowed.
    void add(qint64 width, qint64 words, bool mayBeFirst, bool mayBeLast)
    {
        for (int chosen = m_k - 1; chosen >= 0; --chosen) {
            if ((chosen == 0 && !mayBeFirst) || (chosen + 1 == m_k && !mayBeLast))
                continue;
            for (qint64 w = m_widths - 1 - width; w >= 0; --w) {
                for (qint64 n = m_words - 1 - words; n >= 0; --n)
                    at(chosen + 1, w + width, n + words) += at(chosen, w, n);
            }
        }
    }

    qint64 total() const
    {
        qint64 sum = 0;
        for (qint64 w = 0; w < m_widths; ++w) {
            for (qint64 n = 0; n < m_words; ++n)
                sum += m_counts[index(m_k, w, n)];
        }
        return sum;
    }

private:
    size_t index(int chosen, qint64 width, qint64 words) const
    {
        return size_t((chosen * m_widths + width) * m_words + words);
    }
    qint64 &at(int chosen, qint64 width, qint64 words) { return m_counts[index(chosen, width, words)]; }

    int m_k;
    qint64 m_widths;
    qint64 m_words;
    std::vector<qint64> m_counts;
};

// What the count needs of a keyword that may stand in a phrase at all.
struct KeywordShape {
    qint64 width = 0;
    qint64 words = 0;
    bool mayBeFirst = true;
    bool mayBeLast = true;
};

// Counts the good phrases of a run whose keywords come in any order (two or more a phrase):
// each keyword of a phrase stands first, last or between, and those between may stand in
// any of their orders. A table of counts by slot (how many between, whether the first and
// the last are chosen), width and words, each keyword taken or not in turn.
class GoodOrderedPhraseCount
{
public:
    GoodOrderedPhraseCount(int k, qint64 widthRoom, qint64 wordRoom)
        : m_k(k),
          m_widths(widthRoom + 1),
          m_words(wordRoom + 1),
          m_counts(size_t(slotsFor(k) * m_widths * m_words), 0)
    {
        m_counts[0] = 1;
    }

    static int slotsFor(int k) { return 4 * (k - 1); }

    void add(qint64 width, qint64 words, bool mayBeFirst, bool mayBeLast)
    {
        // A slot gains only into higher ones: the higher are done first, so that no keyword is
        // taken twice.
        for (int slot = slotsFor(m_k) - 1; slot >= 0; --slot) {
            if ((slot & kFirst) == 0 && mayBeFirst)
                addInto(slot, slot | kFirst, width, words);
            if ((slot & kLast) == 0 && mayBeLast)
                addInto(slot, slot | kLast, width, words);
            if (slot / kBetween < m_k - 2)
                addInto(slot, slot + kBetween, width, words);
        }
    }

    qint64 total() const
    {
        const int full = slotsFor(m_k) - 1;
        qint64 sum = 0;
        for (qint64 w = 0; w < m_widths; ++w) {
            for (qint64 n = 0; n < m_words; ++n)
                sum += m_counts[index(full, w, n)];
        }
        qint64 betweenOrders = 1;
        for (int i = 2; i <= m_k - 2; ++i)
            betweenOrders *= i;
        return sum * betweenOrders;
    }

private:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 2;
    static constexpr int kBetween = 4;

    void addInto(int from, int to, qint64 width, qint64 words)
    {
        for (qint64 w = m_widths - 1 - width; w >= 0; --w) {
            for (qint64 n = m_words - 1 - words; n >= 0; --n)
                m_counts[index(to, w + width, n + words)] += m_counts[index(from, w, n)];
        }
    }
    size_t index(int slot, qint64 width, qint64 words) const
    {
        return size_t((slot * m_widths + width) * m_words + words);
    }

    int m_k;
    qint64 m_widths;
    qint64 m_words;
    std::vector<qint64> m_counts;
};

// The good phrases, each keyword added to the count in turn; nothing past the deadline.
template <typename Count>
std::optional<qint64> goodPhrases(Count good, const std::vector<KeywordShape> &shapes, bool widths,
                                  bool words, QDeadlineTimer deadline)
{
    for (const KeywordShape &shape : shapes) {
        if (deadline.hasExpired())
            return std::nullopt;
        good.add(widths ? shape.width : 0, words ? shape.words : 0, shape.mayBeFirst, shape.mayBeLast);
    }
    return good.total();
}

// keywordStarts: no main keyword nor join comes before the first keyword.
std::vector<KeywordShape> keywordShapes(const QStringList &keywords, const PhraseChecker &checker,
                                        LengthUnit unit, bool keywordStarts)
{
    std::vector<KeywordShape> shapes;
    shapes.reserve(size_t(keywords.size()));
    for (const QString &keyword : keywords) {
        if (!checker.holdsBadCharacters(keyword))
            shapes.push_back({platformLength(keyword, unit), wordCount(keyword),
                              !(keywordStarts && checker.startsBadly(keyword)), !endsWithBlank(keyword)});
    }
    return shapes;
}

// What a limit leaves for the keywords after the parts every phrase has, unlimited when there
// is no limit; nothing when those parts alone break it.
std::optional<qint64> roomLeft(qint64 limit, qint64 fixedParts)
{
    if (limit == 0)
        return std::numeric_limits<qint64>::max();
    return limit >= fixedParts ? std::optional<qint64>(limit - fixedParts) : std::nullopt;
}

// The room when the k largest keywords together may exceed it; nothing when no phrase can
// break the limit, so that counting need not look at it.
std::optional<qint64> reachable(qint64 room, const std::vector<KeywordShape> &shapes, int k,
                                qint64 KeywordShape::*measure)
{
    std::vector<qint64> sizes;
    sizes.reserve(shapes.size());
    for (const KeywordShape &shape : shapes)
        sizes.push_back(shape.*measure);
    if (sizes.size() > size_t(k))
        std::nth_element(sizes.begin(), sizes.begin() + (k - 1), sizes.end(), std::greater<>());
    qint64 longest = 0;
    for (size_t at = 0; at < std::min(sizes.size(), size_t(k)); ++at)
        longest += sizes[at];
    return longest > room ? std::optional<qint64>(room) : std::nullopt;
}

// A part's edge at a seam, as the joins and the word count see it: its class for the smart
// joins, and whether it is a word's end (not blank) for words that run together.
struct Edge {
    JoinClass joinClass = JoinClass::Other;
    bool word = false;
};

int edgeIndex(Edge edge)
{
    return int(edge.joinClass) * 2 + (edge.word ? 1 : 0);
}
constexpr int kEdges = 8;

Edge firstEdge(QStringView part)
{
    return {firstJoinClass(part), !part.isEmpty() && !isBlank(part.front().unicode())};
}

Edge lastEdge(QStringView part)
{
    return {lastJoinClass(part), !part.isEmpty() && !isBlank(part.back().unicode())};
}

// What a seam between two parts adds to a phrase: its width, and the words it adds (a join's
// own) less those it runs together.
struct Seam {
    qint64 width = 0;
    qint64 words = 0;
};

class Seams
{
public:
    Seams(const RunPhrases &run, const PhraseChecker &checker, LengthUnit unit)
        : m_join(run.join),
          m_joiner(constantSeparator(run.join, run.custom)),
          m_joinerWidth(platformLength(m_joiner, unit)),
          m_joinerWords(wordCount(m_joiner)),
          m_joinerEdges{firstEdge(m_joiner), lastEdge(m_joiner)},
          m_blankRefused(checker.holdsBadCharacters(u" "))
    {
    }

    // Nothing when the seam itself breaks the rules: a blank the rules forbid.
    std::optional<Seam> between(Edge left, Edge right) const
    {
        if (isSmart(m_join)) {
            const bool blank = smartJoinNeedsBlank(m_join, left.joinClass, right.joinClass);
            if (blank && m_blankRefused)
                return std::nullopt;
            return Seam{blank ? 1 : 0, blank ? 0 : -runTogether(left, right)};
        }
        if (m_joiner.isEmpty())
            return Seam{0, -runTogether(left, right)};
        return Seam{m_joinerWidth, m_joinerWords - runTogether(left, m_joinerEdges[0])
                                       - runTogether(m_joinerEdges[1], right)};
    }
    // The most a seam adds, for telling whether a limit can be reached at all.
    qint64 widest() const { return isSmart(m_join) ? 1 : m_joinerWidth; }
    qint64 mostWords() const { return isSmart(m_join) ? 0 : m_joinerWords; }

private:
    static qint64 runTogether(Edge left, Edge right) { return left.word && right.word ? 1 : 0; }

    JoinMode m_join;
    QString m_joiner;
    qint64 m_joinerWidth;
    qint64 m_joinerWords;
    std::array<Edge, 2> m_joinerEdges;
    bool m_blankRefused;
};

// A keyword as the count across seams needs it.
struct SeamedShape {
    qint64 width = 0;
    qint64 words = 0;
    Edge first;
    Edge last;
    bool mayBeFirst = true;
    bool mayBeLast = true;
};

// Counts the good phrases of a run whose seams vary with the parts they join: a table of
// counts by (keywords chosen, the last one's edge, width, words), each keyword taken or not
// in list order, as the phrases join them.
class SeamedPhraseCount
{
public:
    // A room is nothing when no phrase can reach its limit: that measure is then not kept.
    SeamedPhraseCount(int k, Edge mainEdge, std::optional<qint64> widthRoom, std::optional<qint64> wordRoom)
        : m_k(k),
          m_widthRoom(widthRoom),
          m_wordRoom(wordRoom),
          m_widths(widthRoom.value_or(0) + 1),
          m_words(wordRoom.value_or(0) + 1),
          m_counts(size_t(qint64(k + 1) * kEdges * m_widths * m_words), 0),
          m_used(size_t(k + 1))
    {
        at(0, edgeIndex(mainEdge), 0, 0) = 1;
        m_used[0][size_t(edgeIndex(mainEdge))] = true;
    }

    static bool fits(int k, std::optional<qint64> widthRoom, std::optional<qint64> wordRoom)
    {
        const qint64 widths = widthRoom.value_or(0) + 1;
        const qint64 words = wordRoom.value_or(0) + 1;
        return widths <= kMaxCountCells && qint64(k + 1) * kEdges * widths <= kMaxCountCells / words;
    }

    void add(const SeamedShape &shape, const Seams &seams)
    {
        for (int chosen = m_k - 1; chosen >= 0; --chosen) {
            if ((chosen == 0 && !shape.mayBeFirst) || (chosen + 1 == m_k && !shape.mayBeLast))
                continue;
            for (int edge = 0; edge < kEdges; ++edge)
                addAfter(chosen, edge, shape, seams);
        }
    }

    qint64 total() const
    {
        const auto last = m_counts.begin() + qsizetype(index(m_k, 0, 0, 0));
        return std::accumulate(last, m_counts.end(), qint64(0));
    }

private:
    void addAfter(int chosen, int edge, const SeamedShape &shape, const Seams &seams)
    {
        if (!m_used[size_t(chosen)][size_t(edge)])
            return;
        const Edge left{JoinClass(edge / 2), edge % 2 == 1};
        const std::optional<Seam> seam = seams.between(left, shape.first);
        if (!seam)
            return;
        const qint64 width = m_widthRoom ? seam->width + shape.width : 0;
        const qint64 words = m_wordRoom ? seam->words + shape.words : 0;
        const int next = edgeIndex(shape.last);
        // Words only ever grow as a phrase goes on, so a seam's words and its keyword's
        // never add up to less than none.
        for (qint64 w = m_widths - 1 - width; w >= 0; --w) {
            for (qint64 n = m_words - 1 - words; n >= 0; --n)
                at(chosen + 1, next, w + width, n + words) += at(chosen, edge, w, n);
        }
        m_used[size_t(chosen) + 1][size_t(next)] = true;
    }

    size_t index(int chosen, int edge, qint64 width, qint64 words) const
    {
        return size_t(((chosen * kEdges + edge) * m_widths + width) * m_words + words);
    }
    qint64 &at(int chosen, int edge, qint64 width, qint64 words)
    {
        return m_counts[index(chosen, edge, width, words)];
    }

    int m_k;
    std::optional<qint64> m_widthRoom;
    std::optional<qint64> m_wordRoom;
    qint64 m_widths;
    qint64 m_words;
    std::vector<qint64> m_counts;
    std::vector<std::array<bool, kEdges>> m_used; // the edges a count of keywords chosen ends in
};

} // namespace

QString platformName(Platform platform)
{
    return kPlatforms.nameOf(platform).toString();
}

std::optional<Platform> platformNamed(QStringView name)
{
    return kPlatforms.valueOf(name);
}

QString platformTitle(Platform platform)
{
    return kPlatforms.titleOf(platform).toString();
}

QString violationActionName(ViolationAction action)
{
    return kViolationActions.nameOf(action).toString();
}

std::optional<ViolationAction> violationActionNamed(QStringView name)
{
    return kViolationActions.valueOf(name);
}

QList<PlatformRules> CheckOptions::defaultRules()
{
    QList<PlatformRules> rules;
    for (const NamedValue<Platform> &entry : kPlatforms.entries) {
        if (entry.value != Platform::None)
            rules.append(PlatformRules::defaults(entry.value));
    }
    return rules;
}

PlatformRules CheckOptions::rulesFor(Platform wanted) const
{
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [wanted](const PlatformRules &kept) { return kept.platform == wanted; });
    return found == rules.end() ? PlatformRules::defaults(wanted) : *found;
}

void CheckOptions::setRules(const PlatformRules &platformRules)
{
    for (PlatformRules &kept : rules) {
        if (kept.platform == platformRules.platform)
            kept = platformRules;
    }
}

PlatformRules PlatformRules::defaults(Platform platform)
{
    switch (platform) {
    case Platform::Google:
        return {platform, 80, LengthUnit::Characters, 10, QString::fromUtf16(kGoogleForbidden), 20'000};
    case Platform::Microsoft:
        return {platform, 100, LengthUnit::Characters, 0, {}, 20'000};
    case Platform::Baidu:
        return {platform, 40, LengthUnit::Bytes, 0, {}, 5'000};
    case Platform::So360:
    case Platform::Sogou:
    case Platform::Shenma:
        return {platform, 0, LengthUnit::Bytes, 0, {}, 0};
    case Platform::None:
        break;
    }
    return {};
}

namespace {

// The rules over the platform's defaults, from the settings file or a project alike.
template <typename Settings>
PlatformRules rulesFrom(const Settings &settings, Platform platform)
{
    PlatformRules rules = PlatformRules::defaults(platform);
    if (platform == Platform::None)
        return rules;
    const QString group = QStringLiteral("check/") + platformName(platform) + u'/';
    const auto number = [&](const char *key, qint64 fallback) {
        return nonNegative(settings.value(group + QLatin1String(key))).value_or(fallback);
    };
    rules.maxLength = int(std::min<qint64>(number("maxLength", rules.maxLength), kMaxLengthLimit));
    rules.maxWords = int(std::min<qint64>(number("maxWords", rules.maxWords), kMaxWordsLimit));
    rules.perAdgroup = std::min(number("perAdgroup", rules.perAdgroup), kMaxPerAdgroupLimit);
    const QVariant forbidden = settings.value(group + QLatin1String("forbidden"));
    if (forbidden.isValid())
        rules.forbidden = settingText(forbidden);
    return rules;
}

} // namespace

PlatformRules platformRulesFrom(const QSettings &settings, Platform platform)
{
    return rulesFrom(settings, platform);
}

PlatformRules platformRulesFrom(const QVariantMap &settings, Platform platform)
{
    return rulesFrom(settings, platform);
}

void writePlatformRules(QSettings &settings, const PlatformRules &rules)
{
    const QVariantMap values = platformRulesSettings(rules);
    for (auto value = values.begin(); value != values.end(); ++value)
        settings.setValue(value.key(), value.value());
}

QVariantMap platformRulesSettings(const PlatformRules &rules)
{
    const QString group = QStringLiteral("check/") + platformName(rules.platform) + u'/';
    return {{group + QLatin1String("maxLength"), rules.maxLength},
            {group + QLatin1String("maxWords"), rules.maxWords},
            {group + QLatin1String("forbidden"), rules.forbidden},
            {group + QLatin1String("perAdgroup"), rules.perAdgroup}};
}

qint64 platformLength(QStringView text, LengthUnit unit)
{
    qint64 length = 0;
    for (char32_t c : text.toUcs4())
        length += unit == LengthUnit::Bytes && c > 0x7f ? 2 : 1;
    return length;
}

qint64 wordCount(QStringView text)
{
    qint64 words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool blank = isBlank(c.unicode());
        words += !blank && !inWord ? 1 : 0;
        inWord = !blank;
    }
    return words;
}

Problems problemsOf(QStringView phrase, const PlatformRules &rules, const CheckContext &context)
{
    return PhraseChecker(rules, context).problemsOf(phrase);
}

namespace {

// keywordStarts: no main keyword nor join comes before the first keyword.
std::vector<SeamedShape> seamedShapes(const QStringList &keywords, const PhraseChecker &checker,
                                      LengthUnit unit, bool keywordStarts)
{
    std::vector<SeamedShape> shapes;
    shapes.reserve(size_t(keywords.size()));
    for (const QString &keyword : keywords) {
        if (!checker.holdsBadCharacters(keyword))
            shapes.push_back({platformLength(keyword, unit), wordCount(keyword), firstEdge(keyword),
                              lastEdge(keyword), !(keywordStarts && checker.startsBadly(keyword)),
                              !endsWithBlank(keyword)});
    }
    return shapes;
}

// Whether the k widest keywords, each with the widest seam before it, pass the room; the room
// when they do, nothing when no phrase can break the limit.
std::optional<qint64> reachableAcrossSeams(qint64 room, const std::vector<SeamedShape> &shapes, int k,
                                           qint64 SeamedShape::*measure, qint64 seamMost)
{
    std::vector<qint64> sizes;
    sizes.reserve(shapes.size());
    for (const SeamedShape &shape : shapes)
        sizes.push_back(shape.*measure + seamMost);
    if (sizes.size() > size_t(k))
        std::nth_element(sizes.begin(), sizes.begin() + (k - 1), sizes.end(), std::greater<>());
    const auto end = sizes.begin() + qsizetype(std::min(sizes.size(), size_t(k)));
    return std::accumulate(sizes.begin(), end, qint64(0)) > room ? std::optional<qint64>(room) : std::nullopt;
}

// The count where what a seam adds depends on the parts it joins: the smart joins' blanks, and
// words that run together across joins other than a blank. Exact but where a part ends in half
// a surrogate pair (the halves may join into one character) or a keyword is empty (the words
// on either side may run together across it): then an upper bound.
std::optional<ViolationCount> countAcrossSeams(const RunPhrases &run, const PlatformRules &rules,
                                               const PhraseChecker &checker, qint64 total,
                                               QDeadlineTimer deadline)
{
    const int k = run.wordsPerPhrase;
    const Seams seams(run, checker, rules.unit);
    const bool keywordStarts = run.mainKeyword.isEmpty() && constantSeparator(run.join, run.custom).isEmpty();
    const std::vector<SeamedShape> shapes = seamedShapes(run.keywords, checker, rules.unit, keywordStarts);
    const std::optional<qint64> widthRoom =
        roomLeft(rules.maxLength, platformLength(run.mainKeyword, rules.unit));
    const std::optional<qint64> wordRoom = roomLeft(rules.maxWords, wordCount(run.mainKeyword));
    if (!widthRoom || !wordRoom)
        return ViolationCount{total, true};
    const std::optional<qint64> widths =
        reachableAcrossSeams(*widthRoom, shapes, k, &SeamedShape::width, seams.widest());
    const std::optional<qint64> words =
        reachableAcrossSeams(*wordRoom, shapes, k, &SeamedShape::words, seams.mostWords());
    if (!SeamedPhraseCount::fits(k, widths, words))
        return std::nullopt;
    SeamedPhraseCount good(k, lastEdge(run.mainKeyword), widths, words);
    for (const SeamedShape &shape : shapes) {
        if (deadline.hasExpired())
            return std::nullopt;
        good.add(shape, seams);
    }
    const auto inexact = [&](const QString &part) {
        return part.isEmpty() || checker.traitsOf(part).halfPair;
    };
    const bool exact = std::none_of(run.keywords.begin(), run.keywords.end(), inexact)
                       && !checker.traitsOf(run.mainKeyword).halfPair;
    return ViolationCount{total - good.total(), exact};
}

} // namespace

// A phrase is "main join kw1 join .. kwk". It keeps the rules when no part holds a bad
// character, its ends are not blank, and its width and words stay within the limits;
// the count of those, taken from the run's count, leaves the ones that break them.
std::optional<ViolationCount> countViolations(const RunPhrases &run, const PlatformRules &rules,
                                              const CheckContext &context, QDeadlineTimer deadline)
{
    const int k = run.wordsPerPhrase;
    const qint64 total = schemePhraseCount(run.keywords.size(), k, run.anyOrder);
    if (total == std::numeric_limits<qint64>::max())
        return std::nullopt;
    const QString joiner = constantSeparator(run.join, run.custom);
    const ViolationCount all{total, true};
    if (total == 0)
        return ViolationCount{0, true};

    PhraseChecker checker(rules, context);
    // With no main keyword the phrase starts with the join, or with its first keyword.
    const QStringView start = run.mainKeyword.isEmpty() ? QStringView(joiner) : QStringView(run.mainKeyword);
    if (checker.holdsBadCharacters(run.mainKeyword) || checker.holdsBadCharacters(joiner)
        || checker.startsBadly(start))
        return all;
    const bool anyOrder = run.anyOrder && k > 1;
    const bool seamsVary = isSmart(run.join) || (rules.maxWords > 0 && run.join != JoinMode::Blank);
    if (seamsVary && !anyOrder)
        return countAcrossSeams(run, rules, checker, total, deadline);
    // In any order the seams' count follows the list order no longer: each smart seam is
    // counted as one blank and words as their sum, which bounds the phrases that break a limit.
    const bool exact = !seamsVary;
    const qint64 joinWidth = isSmart(run.join) ? 1 : platformLength(joiner, rules.unit);
    const std::optional<qint64> widthRoom =
        roomLeft(rules.maxLength, platformLength(run.mainKeyword, rules.unit) + k * joinWidth);
    // Words never merge across a blank join.
    const std::optional<qint64> wordRoom =
        roomLeft(rules.maxWords, wordCount(run.mainKeyword) + k * wordCount(joiner));
    if (!widthRoom || !wordRoom)
        return ViolationCount{total, exact};

    const std::vector<KeywordShape> shapes =
        keywordShapes(run.keywords, checker, rules.unit, start.isEmpty());
    const std::optional<qint64> widths = reachable(*widthRoom, shapes, k, &KeywordShape::width);
    const std::optional<qint64> words = reachable(*wordRoom, shapes, k, &KeywordShape::words);
    const qint64 widthCells = widths.value_or(0) + 1;
    const qint64 wordCells = words.value_or(0) + 1;
    const qint64 slotCount = anyOrder ? GoodOrderedPhraseCount::slotsFor(k) : k + 1;
    if (widthCells > kMaxCountCells || slotCount * widthCells > kMaxCountCells / wordCells)
        return std::nullopt;
    const std::optional<qint64> good =
        anyOrder ? goodPhrases(GoodOrderedPhraseCount(k, widths.value_or(0), words.value_or(0)), shapes,
                               widths.has_value(), words.has_value(), deadline)
                 : goodPhrases(GoodPhraseCount(k, widths.value_or(0), words.value_or(0)), shapes,
                               widths.has_value(), words.has_value(), deadline);
    if (!good)
        return std::nullopt;
    return ViolationCount{total - *good, exact};
}

} // namespace tarvique

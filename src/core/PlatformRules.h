#pragma once

#include "core/Joining.h"
#include "core/RunPhrases.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

class QSettings;

namespace tarvique {

// The ad platforms whose keyword rules the program knows.
enum class Platform { None, Google, Microsoft, Baidu, So360, Sogou, Shenma };

// Names in the settings file and on the command line: none, google, microsoft, baidu, 360,
// sogou, shenma.
QString platformName(Platform platform);
std::optional<Platform> platformNamed(QStringView name);
// The platform as a user reads it: 百度, Google Ads ...
QString platformTitle(Platform platform);

// How a platform measures a keyword: characters (code points), or bytes with every
// character outside U+0000-007F counting two.
enum class LengthUnit { Characters, Bytes };

// The largest limits a user may set (the 平台 tab's fields, the settings file, the tool's
// options): beyond them no platform's keyword goes.
inline constexpr int kMaxLengthLimit = 10'000;
inline constexpr int kMaxWordsLimit = 1'000;
inline constexpr qint64 kMaxPerAdgroupLimit = 10'000'000;

// One platform's limits; 0 means no limit.
struct PlatformRules {
    Platform platform = Platform::None;
    int maxLength = 0;
    LengthUnit unit = LengthUnit::Characters;
    int maxWords = 0;
    QString forbidden; // characters a keyword may not hold
    qint64 perAdgroup = 0;

    static PlatformRules defaults(Platform platform);
    bool operator==(const PlatformRules &) const = default;
};

// What an export or run does with phrases that break the rules: asks (the check's dialog),
// leaves them out, or writes them anyway. Named ask, skip, export in the settings file.
enum class ViolationAction { Ask, Skip, Export };
QString violationActionName(ViolationAction action);
std::optional<ViolationAction> violationActionNamed(QStringView name);

// The settings: check/<platform>/maxLength, maxWords, forbidden, perAdgroup over the
// platform's defaults; a value that is missing or damaged reads as its default, one beyond the
// largest limit as that limit.
PlatformRules platformRulesFrom(const QSettings &settings, Platform platform);
// The same from a project's settings (see Project::settings).
PlatformRules platformRulesFrom(const QVariantMap &settings, Platform platform);
void writePlatformRules(QSettings &settings, const PlatformRules &rules);
// The settings that hold the rules, check/<platform>/maxLength ..., as writePlatformRules writes them.
QVariantMap platformRulesSettings(const PlatformRules &rules);

// The platform checks as set on the options' 平台 tab: the platform checked against (None:
// no check), what happens to phrases breaking its rules, and the rules of every platform.
struct CheckOptions {
    Platform platform = Platform::None;
    ViolationAction onViolation = ViolationAction::Ask;
    QList<PlatformRules> rules = defaultRules(); // one per platform, None aside

    static QList<PlatformRules> defaultRules();
    // The rules kept for a platform; None's are empty.
    PlatformRules rulesFor(Platform platform) const;
    void setRules(const PlatformRules &platformRules);
    bool checks() const { return platform != Platform::None; }
    PlatformRules current() const { return rulesFor(platform); }
    bool operator==(const CheckOptions &) const = default;
};

// What else decides whether a phrase is fit to export: the export's encoding (its
// label is used in messages, e.g. GBK), whether match types wrap it, and whether it goes
// into CSV or TSV a spreadsheet may open without the formula guard (startsFormula).
struct CheckContext {
    QByteArray encoding = "UTF-8";
    bool matchTypes = false;
    bool spreadsheetText = false;
};

// The characters a spreadsheet takes a cell's text for a formula by, when it starts with
// one: = + - @ TAB CR, and LF (OWASP, "CSV Injection":
// https://owasp.org/www-community/attacks/CSV_Injection).
bool startsFormula(QStringView text);

// A phrase's length as the platform counts it, and its blank-separated words.
qint64 platformLength(QStringView text, LengthUnit unit);
qint64 wordCount(QStringView text);

// Why a phrase breaks the rules, by code, with what each front end needs to word it.
enum class ProblemCode {
    Empty,
    BlankAtEnds,
    TooManyBytes,      // limit, actual: bytes, a Chinese character counted as 2
    TooManyCharacters, // limit, actual
    TooManyWords,      // limit, actual
    ControlCharacter,
    ForbiddenCharacter, // character
    MatchSymbol,        // character
    Unencodable,        // character, encoding
    FormulaStart,       // character: CSV or TSV opened in a spreadsheet reads a formula
};
inline constexpr ProblemCode kLastProblemCode = ProblemCode::FormulaStart;

struct Problem {
    ProblemCode code = ProblemCode::Empty;
    qint64 limit = 0;
    qint64 actual = 0;
    QString character;
    QByteArray encoding; // upper case, as it is named to the user: GBK
    bool operator==(const Problem &) const = default;
};
using Problems = QList<Problem>;

// Checks phrases one after another against the rules, with one encoder for them all.
class PhraseChecker
{
public:
    PhraseChecker(const PlatformRules &rules, const CheckContext &context);

    // Why the phrase breaks the rules, as problemsOf() tells it.
    Problems problemsOf(QStringView phrase) const;
    // Whether it keeps them: the same verdict as an empty problemsOf(), in one pass over the
    // phrase, for checking every phrase of a run as it is generated.
    bool keeps(QStringView phrase) const;

    // What the rules look at in a part of a phrase, so that a phrase can be judged by its
    // parts (see RunVerdicts); how it starts, startsBadly() tells.
    struct Traits {
        qint64 length = 0;
        qint64 words = 0;
        bool refused = false; // holds a character no phrase may hold
        bool endsBlank = false;
        bool halfPair = false; // starts or ends with half of a surrogate pair
    };
    Traits traitsOf(QStringView text) const;
    // Whether the text holds what no phrase may hold wherever it stands.
    bool holdsBadCharacters(QStringView text) const;
    // Whether a phrase may not start as the text does: with a blank, or in a spreadsheet's
    // text with a formula's first character.
    bool startsBadly(QStringView text) const;

private:
    void newEncoder() const;
    bool encodable(char32_t c) const;
    bool allowed(char32_t c) const;
    // What keeps() needs of a UTF-16 unit, worked out once for each: UnitClass flags.
    quint8 classOf(char16_t unit) const;
    // The class of the character at `at`, a pair of surrogates taken whole (at moves on).
    quint8 slowClassAt(QStringView text, qsizetype &at) const;
    QString unencodableCharacter(QStringView text) const;
    Problems characterProblems(QStringView text) const;

    PlatformRules m_rules;
    CheckContext m_context;
    QList<uint> m_forbidden;
    QList<uint> m_matchSymbols;
    // Caches the queries fill in as they go: a checker serves one thread at a time.
    mutable std::optional<QStringEncoder> m_encoder;
    bool m_encodesEverything;
    mutable std::vector<quint8> m_unitClass; // by UTF-16 unit
};

// Why a phrase breaks the rules, in the order the check shows them, or nothing when it keeps
// them.
Problems problemsOf(QStringView phrase, const PlatformRules &rules, const CheckContext &context);

// The phrases of a run that break the rules, counted without generating them. Exact in every
// join mode; an upper bound (exact is false) only where a part ends in half a surrogate pair or
// a keyword is empty in a join whose seams vary (the smart joins, word limits across joins
// other than a blank). Nothing when the run's count is beyond a qint64,
// when the keywords are so long that counting would take more than kMaxCountCells of memory,
// or when the deadline passes first. The cost grows with the keywords' lengths, never with
// limits beyond what the longest phrase reaches.
struct ViolationCount {
    qint64 count = 0;
    bool exact = true;
};
inline constexpr qint64 kMaxCountCells = qint64(1) << 22;
std::optional<ViolationCount> countViolations(const RunPhrases &run, const PlatformRules &rules,
                                              const CheckContext &context,
                                              QDeadlineTimer deadline = QDeadlineTimer::Forever);

} // namespace tarvique

#pragma once

#include "core/ExportProfile.h"
#include "core/PlatformRules.h"
#include "core/SchemeRun.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tarvique {

// A count as the check's messages write it, whatever the locale: 12,345.
QString groupedNumber(qint64 value);

// A line of the list that breaks the rules: its number in the list (from 1), its phrase
// and why.
struct CheckProblem {
    qint64 line = 0;
    QString phrase;
    Problems problems;
};

// The check of a list's phrases, given one line after another.
class ListCheck
{
public:
    // Lines listed with their reasons; the others are only counted.
    static constexpr qsizetype kListed = 1000;

    ListCheck(const PlatformRules &rules, const CheckContext &context);

    void checkNext(QStringView phrase);

    qint64 lines() const { return m_lines; }
    qint64 violations() const { return qint64(m_violating.size()); }
    const QList<CheckProblem> &listed() const { return m_listed; }
    // Every line that breaks the rules, in order.
    const std::vector<qint64> &violatingLines() const { return m_violating; }
    // Why a phrase breaks the rules, as the table shows it.
    Problems problemsOf(QStringView phrase) { return m_checker.problemsOf(phrase); }

private:
    PhraseChecker m_checker;
    qint64 m_lines = 0;
    std::vector<qint64> m_violating;
    QList<CheckProblem> m_listed;
};

// The check of a list's text as its export writes it (numbers cut), a piece of lines at a
// time: a run of its own, with progress, for long lists.
class ListCheckSink : public SchemeRun::Sink
{
public:
    ListCheckSink(QString listText, const PlatformRules &rules, const CheckContext &context);

    qint64 total() const override { return m_text.size(); }
    qint64 produced() const override { return m_done ? m_text.size() : m_position; }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override { return true; }
    bool takeBack(qint64) override { return true; }
    QString errorString() const override { return {}; }

    // Complete once the run is.
    const ListCheck &check() const { return m_check; }

private:
    QString m_text;
    qsizetype m_position = 0;
    bool m_done = false;
    ListCheck m_check;
};

// The problems of the given lines of a list (numbered from 1, ascending), every one of them.
QList<CheckProblem> problemsAt(QStringView listText, const std::vector<qint64> &lines,
                               const PlatformRules &rules, const CheckContext &context);

// What the check takes into account of an export: the encoding it writes in (a workbook
// holds every character) and its match types.
CheckContext checkContextOf(const ExportProfile &profile, const QString &path);

// The platform a file in the profile is uploaded to: Google for an Ads Editor file,
// Microsoft for a bulk file, the sheet's own platform for a Chinese bulk sheet; nothing for
// the plain formats, which go anywhere.
std::optional<Platform> platformOfFile(const ExportProfile &profile);

// What an export in the profile is checked against with the checks set to `chosen`: the
// file's own platform, else the chosen one. None (no checks) stays None.
Platform checkPlatformFor(const ExportProfile &profile, Platform chosen);

// Whether the profile's rows name an ad group (the bulk formats); a plain list has none to
// overfill.
bool namesAdgroups(const ExportProfile &profile);

// The problem of the file as a whole: more rows than one ad group may hold, in a profile
// that does not split them by ad group (perAdgroup 0) or splits them into larger groups.
struct AdgroupProblem {
    qint64 rows = 0;       // all rows of the file, a row for each match type
    qint64 perAdgroup = 0; // the profile's rows per ad group, 0 for one group
    qint64 limit = 0;      // the platform's most keywords in one ad group
    Platform platform = Platform::None;
};
std::optional<AdgroupProblem> adgroupProblem(const PlatformRules &rules, const ExportProfile &profile,
                                             qint64 phrases);

// The list text without the given lines (numbered from 1, in ascending order).
QString listWithout(QStringView listText, const std::vector<qint64> &lines);

// Whether each phrase of a run keeps the rules, in the engine's order, told from what each
// of its parts holds: a few additions a phrase instead of a look at each of its characters.
class RunVerdicts
{
public:
    // Nothing where the parts cannot tell: the smart joins (their blanks vary), a word limit
    // with a join other than a blank (words may run together), or half a surrogate pair at
    // the edge of a part; nor for keywords in any order, whose phrases it does not follow.
    static std::optional<RunVerdicts> of(const RunPhrases &run, const PlatformRules &rules,
                                         const CheckContext &context);

    // The verdict on the next phrase.
    bool nextKeeps();

private:
    struct Part {
        qint64 length = 0;
        qint64 words = 0;
        bool refused = false;
        bool startsBadly = false; // may not start a phrase (PhraseChecker::startsBadly)
        bool endsBlank = false;
    };

    RunVerdicts() = default;
    void advance();

    std::vector<Part> m_keywords;
    int m_k = 0;
    qint64 m_lengthRoom = 0; // left for the keywords after the main keyword and the joins
    qint64 m_wordRoom = 0;
    bool m_checksLength = false;
    bool m_checksWords = false;
    bool m_fixedPartsKeep = true;
    bool m_firstKeywordStarts = false; // no main keyword and no join before the first keyword
    std::array<qsizetype, 4> m_index{};
};

// Leaves out the phrases that break the rules while a run generates them, numbering the
// ones kept on from a first number (0: not numbered).
class KeptPhrases
{
public:
    // breakBeforeFirst: the first phrase kept starts a new line too (the list did not end
    // with a line break).
    // Verdicts, when given, judge the phrases by their parts.
    KeptPhrases(const PlatformRules &rules, const CheckContext &context, qint64 firstNumber,
                bool breakBeforeFirst, std::optional<RunVerdicts> verdicts = std::nullopt);

    // Appends the kept phrases of lines ("\n" between phrases), each on a line of its own.
    void appendKept(QStringView lines, QString &out);
    qint64 skipped() const { return m_skipped; }

private:
    PhraseChecker m_checker;
    std::optional<RunVerdicts> m_verdicts;
    qint64 m_nextNumber;
    bool m_breakBefore;
    qint64 m_skipped = 0;
};

// What is told before a run when a platform is set: the count of the phrases that break the
// rules among all the run makes, and whether the length limit alone is what they break.
// Nothing when the run is too large to count, or counting it outlasts the deadline.
struct RunCheckSummary {
    ViolationCount violations;
    qint64 total = 0;
    PlatformRules rules;
    bool lengthAlone = false;
};
std::optional<RunCheckSummary> runCheckSummary(const RunPhrases &run, const PlatformRules &rules,
                                               const CheckContext &context,
                                               QDeadlineTimer deadline = QDeadlineTimer::Forever);

} // namespace tarvique

/*
 * Checks export lists and generated runs against a platform's rules. ListCheck judges phrases one
 * at a time with a PhraseChecker and records every failing line number, plus reasons for the first
 * kListed. ListCheckSink feeds it from a stored text in chunks, as a SchemeRun sink. problemsAt
 * and listWithout walk the same text again by those ascending line numbers. RunVerdicts predicts
 * each generated phrase's verdict from its parts, and KeptPhrases uses it, or the checker, to drop
 * failing phrases and number the rest.
 */
#include "core/PlatformCheck.h"

#include "core/LineList.h"
#include "core/NumberedLine.h"
#include "core/PhraseGenerator.h"

#include <QLocale>

namespace tarvique {

namespace {

// "17. " without a string of its own for the number.
void appendNumber(QString &out, qint64 number)
{
    // Digits are written backwards from the end of the buffer, so 407 fills '7', '0', '4' and the
    // view reads "407". The do-while writes "0" for zero. 24 units hold any non-negative qint64.
    char16_t digits[24];
    char16_t *start = std::end(digits);
    do {
        *--start = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0);
    out += QStringView(start, std::end(digits));
    out += kNumberSeparator;
}

} // namespace

QString groupedNumber(qint64 value)
{
    // The Chinese locale groups by thousands with commas, so the output is the same on every
    // system.
    return QLocale(QLocale::Chinese, QLocale::China).toString(value);
}

ListCheck::ListCheck(const PlatformRules &rules, const CheckContext &context)
    : m_checker(rules, context)
{
}

void ListCheck::checkNext(QStringView phrase)
{
    // The counter is bumped before the check, so it is the 1-based number of this phrase, whether
    // it keeps the rules or not.
    ++m_lines;
    if (m_checker.keeps(phrase))
        return;
    m_violating.push_back(m_lines);
    // Reasons are worked out only for the first kListed violations; later ones cost just a pushed
    // number.
    if (m_listed.size() < kListed)
        m_listed.append({m_lines, phrase.toString(), problemsOf(phrase)});
}

ListCheckSink::ListCheckSink(QString listText, const PlatformRules &rules, const CheckContext &context)
    : m_text(std::move(listText)),
      m_check(rules, context)
{
}

std::optional<qint64> ListCheckSink::takeNext(qint64 maxCharacters)
{
    // Dropping the final break keeps a trailing "\n" from adding an empty last line that would
    // fail as Empty.
    const QStringView lines = withoutFinalLineBreak(m_text);
    const qsizetype start = m_position;
    // The limit is checked only between lines, so a line is never split. With maxCharacters 10 and
    // a 30-character first line, one call takes 31 units, the newline included.
    while (!m_done && m_position - start < maxCharacters) {
        qsizetype end = lines.indexOf(u'\n', m_position);
        // No further newline means this slice is the last line; m_position then passes the text's
        // end, which produced() hides through m_done.
        m_done = end < 0;
        end = m_done ? lines.size() : end;
        m_check.checkNext(phraseOf(lines.sliced(m_position, end - m_position)));
        m_position = end + 1;
    }
    return m_position - start;
}

QList<CheckProblem> problemsAt(QStringView listText, const std::vector<qint64> &lines,
                               const PlatformRules &rules, const CheckContext &context)
{
    PhraseChecker checker(rules, context);
    QList<CheckProblem> problems;
    auto next = lines.begin();
    qint64 line = 0;
    for (QStringView text : withoutFinalLineBreak(listText).tokenize(u'\n')) {
        if (next == lines.end())
            break;
        // The line numbers must ascend. After a match, a repeated number can never equal the
        // growing counter, so no later line matches.
        if (*next != ++line)
            continue;
        ++next;
        const QStringView phrase = phraseOf(text);
        problems.append({line, phrase.toString(), checker.problemsOf(phrase)});
    }
    return problems;
}

CheckContext checkContextOf(const ExportProfile &profile, const QString &path)
{
    // A workbook is written in UTF-8 whatever the profile's encoding.
    const QByteArray encoding =
        writesWorkbook(profile.format, path) ? QByteArray("UTF-8") : codecOf(profile.encoding);
    // Formula starts matter only in CSV or TSV text written without csvGuard.
    const bool spreadsheetText =
        (profile.format == ExportFormat::Csv || profile.format == ExportFormat::Tsv) && !profile.csvGuard;
    return {.encoding = encoding, .matchTypes = !profile.match.isEmpty(), .spreadsheetText = spreadsheetText};
}

std::optional<Platform> platformOfFile(const ExportProfile &profile)
{
    switch (profile.format) {
    case ExportFormat::GoogleEditor:
        return Platform::Google;
    case ExportFormat::MsAdsBulk:
        return Platform::Microsoft;
    case ExportFormat::CnBulk:
        switch (profile.platform) {
        case BulkPlatform::Baidu:
            return Platform::Baidu;
        case BulkPlatform::Qihoo360:
            return Platform::So360;
        case BulkPlatform::Sogou:
            return Platform::Sogou;
        case BulkPlatform::Shenma:
            return Platform::Shenma;
        }
        break;
    case ExportFormat::Txt:
    case ExportFormat::Csv:
    case ExportFormat::Tsv:
    case ExportFormat::Xlsx:
        break;
    }
    return std::nullopt;
}

Platform checkPlatformFor(const ExportProfile &profile, Platform chosen)
{
    // None wins even over a file that has a platform of its own.
    if (chosen == Platform::None)
        return Platform::None;
    return platformOfFile(profile).value_or(chosen);
}

bool namesAdgroups(const ExportProfile &profile)
{
    return platformOfFile(profile).has_value();
}

std::optional<AdgroupProblem> adgroupProblem(const PlatformRules &rules, const ExportProfile &profile,
                                             qint64 phrases)
{
    // Each phrase becomes one row per match type, and at least one. 3000 phrases with two match
    // types give 6000 rows, over Baidu's default of 5000.
    const qint64 rows = phrases * std::max<qint64>(1, profile.match.size());
    if (rules.perAdgroup == 0 || rows <= rules.perAdgroup)
        return std::nullopt;
    const AdgroupProblem problem{.rows = rows,
                                 .perAdgroup = profile.perAdgroup,
                                 .limit = rules.perAdgroup,
                                 .platform = rules.platform};
    // Too many rows matter only if they share one group. With perAdgroup 4000 and a limit of 5000,
    // every group fits and nothing is returned.
    if (profile.perAdgroup == 0 || profile.perAdgroup > rules.perAdgroup)
        return problem;
    return std::nullopt;
}

QString listWithout(QStringView listText, const std::vector<qint64> &lines)
{
    QString kept;
    kept.reserve(listText.size());
    auto next = lines.begin();
    qint64 line = 0;
    for (QStringView text : withoutFinalLineBreak(listText).tokenize(u'\n')) {
        // The same ascending walk as problemsAt; kept lines are joined by "\n", with no break
        // after the last.
        if (next != lines.end() && *next == ++line) {
            ++next;
            continue;
        }
        if (!kept.isEmpty())
            kept += u'\n';
        kept += text;
    }
    return kept;
}

std::optional<RunVerdicts> RunVerdicts::of(const RunPhrases &run, const PlatformRules &rules,
                                           const CheckContext &context)
{
    const int k = run.wordsPerPhrase;
    if (isSmart(run.join) || (rules.maxWords > 0 && run.join != JoinMode::Blank) || k < 1 || k > 4
        || (run.anyOrder && k > 1))
        return std::nullopt;
    const QString &mainKeyword = run.mainKeyword;
    const QString joiner = constantSeparator(run.join, run.custom);
    PhraseChecker checker(rules, context);
    const PhraseChecker::Traits main = checker.traitsOf(mainKeyword);
    const PhraseChecker::Traits between = checker.traitsOf(joiner);
    if (main.halfPair || between.halfPair)
        return std::nullopt;
    RunVerdicts verdicts;
    verdicts.m_k = k;
    verdicts.m_checksLength = rules.maxLength > 0;
    verdicts.m_checksWords = rules.maxWords > 0;
    // A phrase has k joins, one before each keyword. With maxLength 40, a main keyword of 10 and a
    // join of 1, k = 3 leaves 27. Without a limit the room is unused.
    verdicts.m_lengthRoom = rules.maxLength - main.length - k * between.length;
    verdicts.m_wordRoom = rules.maxWords - main.words;
    // With no main keyword the phrase starts with the join, or with its first keyword.
    const bool startsBadly = checker.startsBadly(!mainKeyword.isEmpty() ? mainKeyword : joiner);
    verdicts.m_fixedPartsKeep = !main.refused && !between.refused && !startsBadly;
    // Only with neither a main keyword nor a join does the first keyword begin the phrase, so its
    // start matters.
    verdicts.m_firstKeywordStarts = mainKeyword.isEmpty() && joiner.isEmpty();
    verdicts.m_keywords.reserve(size_t(run.keywords.size()));
    for (const QString &keyword : run.keywords) {
        const PhraseChecker::Traits traits = checker.traitsOf(keyword);
        if (traits.halfPair)
            return std::nullopt;
        verdicts.m_keywords.push_back(
            {traits.length, traits.words, traits.refused, checker.startsBadly(keyword), traits.endsBlank});
    }
    // Starts at positions 0, 1, …, k-1, the first combination.
    for (int level = 0; level < k; ++level)
        verdicts.m_index[size_t(level)] = level;
    return verdicts;
}

bool RunVerdicts::nextKeeps()
{
    const Part &first = m_keywords[size_t(m_index[0])];
    const Part &last = m_keywords[size_t(m_index[size_t(m_k - 1)])];
    // The fixed parts' own starts are already in m_fixedPartsKeep; of the keywords, only the last
    // can end the phrase in a blank.
    bool keeps = m_fixedPartsKeep && !last.endsBlank && !(m_firstKeywordStarts && first.startsBadly);
    qint64 length = 0;
    qint64 words = 0;
    for (int level = 0; level < m_k; ++level) {
        const Part &part = m_keywords[size_t(m_index[size_t(level)])];
        keeps = keeps && !part.refused;
        length += part.length;
        words += part.words;
    }
    keeps = keeps && (!m_checksLength || length <= m_lengthRoom) && (!m_checksWords || words <= m_wordRoom);
    // Each call judges one phrase and moves on, so calls must match the generated phrases one for
    // one, in order.
    advance();
    return keeps;
}

// The next set of keyword positions in lexicographic order, as the engine makes them.
void RunVerdicts::advance()
{
    const qsizetype count = qsizetype(m_keywords.size());
    int level = m_k - 1;
    // A position is at its end when it holds count-k+level. With 5 keywords and k = 2, {1,4} moves
    // level 0 to 2 and resets the next to 3, giving {2,3}.
    while (level >= 0 && m_index[size_t(level)] == count - m_k + level)
        --level;
    // At the last combination the positions stay as they are.
    if (level < 0)
        return; // past the run's last phrase
    ++m_index[size_t(level)];
    for (int next = level + 1; next < m_k; ++next)
        m_index[size_t(next)] = m_index[size_t(next - 1)] + 1;
}

KeptPhrases::KeptPhrases(const PlatformRules &rules, const CheckContext &context, qint64 firstNumber,
                         bool breakBeforeFirst, std::optional<RunVerdicts> verdicts)
    : m_checker(rules, context),
      m_verdicts(std::move(verdicts)),
      m_nextNumber(firstNumber),
      m_breakBefore(breakBeforeFirst)
{
}

void KeptPhrases::appendKept(QStringView lines, QString &out)
{
    for (QStringView phrase : lines.tokenize(u'\n')) {
        // The verdict is taken for skipped phrases too, so the verdicts stay in step with the
        // phrases.
        if (!(m_verdicts ? m_verdicts->nextKeeps() : m_checker.keeps(phrase))) {
            ++m_skipped;
            continue;
        }
        // The break goes before a kept phrase, never after, so output never ends in a break.
        if (m_breakBefore)
            out += u'\n';
        m_breakBefore = true;
        // A first number of 0 leaves the phrases unnumbered.
        if (m_nextNumber > 0)
            appendNumber(out, m_nextNumber++);
        out += phrase;
    }
}

std::optional<RunCheckSummary> runCheckSummary(const RunPhrases &run, const PlatformRules &rules,
                                               const CheckContext &context, QDeadlineTimer deadline)
{
    const qint64 total = schemePhraseCount(run.keywords.size(), run.wordsPerPhrase, run.anyOrder);
    const std::optional<ViolationCount> all = countViolations(run, rules, context, deadline);
    if (!all)
        return std::nullopt;
    RunCheckSummary summary{.violations = *all, .total = total, .rules = rules};
    if (all->count == 0)
        return summary;
    // The same run is recounted with only the length limit and a default context. If that gives
    // the same count and exactness, length alone explains the violations.
    PlatformRules lengthOnly{.platform = rules.platform, .maxLength = rules.maxLength, .unit = rules.unit};
    const std::optional<ViolationCount> tooLong =
        rules.maxLength > 0 ? countViolations(run, lengthOnly, {}, deadline) : std::nullopt;
    summary.lengthAlone = tooLong && tooLong->count == all->count && tooLong->exact == all->exact;
    return summary;
}

} // namespace tarvique

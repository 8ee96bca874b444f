/*
 * Drives the keyword list's runs from the window's boxes to the list or to a file. A scheme run
 * reads the secondary keywords (at once, or as a run of their own for a large box), builds a
 * PhraseGenerator, plans it against the thresholds, counts rule-breaking phrases when checks are
 * on, and then either starts a ListSink run through the RunController or hands the phrases to
 * ExportFlow to stream. Combination runs follow the same path after being counted, and list dedup
 * is one more run. Every handler for a run's outcome uses the started run as its context object,
 * so it fires only for that run.
 */
#include "SchemeFlow.h"

#include "ExportFlow.h"
#include "KeywordReader.h"
#include "ListSink.h"
#include "Prompts.h"
#include "RunChecks.h"
#include "RunController.h"
#include "TextBox.h"
#include "Wording.h"
#include "core/Checked.h"
#include "core/NumberedLine.h"
#include "core/RunWriter.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>

using namespace tarvique;

namespace {

// Boxes up to this size are read at once; larger ones in pieces, as the steps of a run.
constexpr qint64 kReadAtOnceCharacters = 4'000'000;

// The keywords of a pool as strings of their own.
QStringList keywordsIn(const KeywordPool<char16_t> &pool)
{
    QStringList keywords;
    keywords.reserve(pool.count());
    for (qsizetype at = 0; at < pool.count(); ++at)
        keywords.append(QStringView(pool.unitsOf(at), pool.lengthOf(at)).toString());
    return keywords;
}

// About how many phrases a run beyond counting would make, to name in the refusal.
double approximateGroupPhrases(const GroupRun &run)
{
    // Adds up, over each pattern, the product of its groups' sizes; an optional group counts one
    // more because it may be left out. For example, a 3-word group with an optional 2-word group
    // gives 3 × 3 = 9. Using double keeps this from overflowing where the exact count did.
    double phrases = 0;
    for (const QList<int> &pattern : patternIndexes(run)) {
        double product = 1;
        for (int group : pattern)
            product *= double(run.groups[group].words.size() + (run.groups[group].optional ? 1 : 0));
        phrases += product;
    }
    return phrases;
}

// The characters a combination run adds to the list: its phrases, each numbered on from
// firstNumber ("12. "), at most.
std::optional<qint64> listCharactersOf(const GroupCount &count, qint64 firstNumber)
{
    // Without a character count, planRun gets no characters to weigh.
    if (!count.characters)
        return std::nullopt;
    // The width of one past the last number is charged to every phrase, so the result is an upper
    // bound: firstNumber 12 and 100 phrases give 112, three digits plus the separator for each
    // phrase.
    const qint64 numberWidth = QString::number(firstNumber + count.phrases).size() + kNumberSeparator.size();
    return (Checked(*count.characters) + Checked(count.phrases) * numberWidth).value();
}

QString dedupMessage(const ListDedup &result)
{
    // A dedup that removed nothing gets its own message rather than "删除重复 0 行".
    if (result.removed == 0)
        return QStringLiteral("列表中没有重复的短语。");
    return QStringLiteral("删除重复 %1 行，剩余 %2 行。")
        .arg(QLocale().toString(result.removed), QLocale().toString(result.remaining));
}

} // namespace

SchemeFlow::SchemeFlow(QWidget *window, RunController &runs, ExportFlow &exports, TextBox *list,
                       const QPlainTextEdit *keywords, const PhraseOptions &options,
                       const CheckOptions &checks, const ExportProfile &keptProfile)
    : QObject(window),
      m_window(window),
      m_runs(runs),
      m_exports(exports),
      m_list(list),
      m_keywords(keywords),
      m_options(options),
      m_checks(checks),
      m_keptProfile(keptProfile)
{
}

qint64 SchemeFlow::lineCountOf(const QTextDocument *list)
{
    // A block's length includes its separator, so a length of 1 means the last block is empty. For
    // example, "a\nb\n" has 3 blocks and counts 2; an empty document counts 0.
    const bool endsWithBreak = list->lastBlock().length() == 1;
    return list->blockCount() - (endsWithBreak ? 1 : 0);
}

void SchemeFlow::generate(const QString &mainKeyword, int wordsPerPhrase)
{
    auto reader = std::make_unique<KeywordPoolSink>(m_keywords->document());
    // Small boxes are read synchronously; larger ones are read as a run so the window keeps
    // drawing.
    if (m_keywords->document()->characterCount() <= kReadAtOnceCharacters) {
        reader->readAll();
        runOnKeywords(mainKeyword, reader->takePool(), wordsPerPhrase);
        return;
    }
    // The raw pointer is used only by the lambda below, whose context is the run that owns the
    // sink.
    KeywordPoolSink *read = reader.get();
    // Emitted before the run starts, so the box cannot change while it is being read.
    emit keywordsHeld();
    SchemeRun *reading = m_runs.start(std::move(reader));
    // RunController::end drops this connection after telling the outcome, so the run that
    // runOnKeywords starts from here does not fire it again.
    connect(&m_runs, &RunController::completed, reading, [this, read, mainKeyword, wordsPerPhrase] {
        runOnKeywords(mainKeyword, read->takePool(), wordsPerPhrase);
    });
    sayOutcomeOf(reading);
}

void SchemeFlow::runOnKeywords(const QString &mainKeyword, KeywordPool<char16_t> keywords, int wordsPerPhrase)
{
    // Taken before the pool is moved into the generator.
    const qsizetype keywordCount = keywords.count();
    // Numbers continue from the list's current last line.
    const qint64 firstNumber = lineCountOf(m_list->document()) + 1;
    // Phrases left out would leave gaps in the engine's numbers: the list numbers them.
    const PhraseGenerator::Style style{.numbered = !skipsViolations(m_checks),
                                       .join = m_options.join,
                                       .custom = m_options.custom,
                                       .anyOrder = m_options.anyOrder};
    PhraseGenerator phrases(mainKeyword, std::move(keywords), wordsPerPhrase, firstNumber, style);
    const RunPlan plan = planFor(phrases, keywordCount, wordsPerPhrase);
    // A run too large is refused with its approximate size; a run with nothing in it just ends.
    if (plan.decision == RunDecision::TooLarge)
        showRunTooLarge(m_window, plan.approximatePhrases);
    if (plan.decision == RunDecision::NothingToRun || plan.decision == RunDecision::TooLarge)
        return;
    // The keywords as strings of their own, for the checks and a file, only when needed: a
    // long box has millions.
    const auto runOf = [&] {
        return RunPhrases{mainKeyword,      keywordsIn(phrases.keywords()),
                          wordsPerPhrase,   m_options.join,
                          m_options.custom, m_options.anyOrder};
    };
    // The check context uses the name the save dialog would propose, since nothing is saved yet.
    const CheckContext context = checkContextBeforeSaving(m_keptProfile);
    // Keywords are copied into strings only when checks are on; that copy is reused if the run
    // goes to a file.
    const std::optional<RunPhrases> checkedRun = m_checks.checks() ? std::optional(runOf()) : std::nullopt;
    // The violations are counted before the destination is chosen, so the large-run question can
    // include the summary.
    switch (destinationOf(plan, phrases, announceViolations(checkedRun, context))) {
    case LargeRunChoice::ToFile:
        m_exports.streamRun(checkedRun ? *checkedRun : runOf());
        break;
    case LargeRunChoice::ToList:
        startListRun(std::move(phrases), checkedRun, firstNumber, context);
        break;
    case LargeRunChoice::Cancel:
        break;
    }
}

RunPlan SchemeFlow::planFor(const PhraseGenerator &phrases, qsizetype keywordCount, int wordsPerPhrase) const
{
    return planRun({.keywords = keywordCount,
                    .wordsPerPhrase = wordsPerPhrase,
                    .anyOrder = m_options.anyOrder,
                    .phrases = phrases.total(),
                    .characters = phrases.totalLength(),
                    .listCharacters = m_list->document()->characterCount()},
                   m_thresholds);
}

// Shows how many of the run's phrases break the platform's rules, and returns what it showed.
QString SchemeFlow::announceViolations(const std::optional<RunPhrases> &run, const CheckContext &context)
{
    // The count may give nothing if it runs past its time budget; the run then goes on with an
    // empty summary and no status message.
    const std::optional<RunCheckSummary> summary =
        run ? countRunViolations(*run, m_checks.current(), context) : std::nullopt;
    QString text = summary ? runCheckSummaryText(*summary) : QString();
    if (!text.isEmpty())
        emit statusMessage(text);
    return text;
}

// The list, unless the run is large for it: then the user chooses.
LargeRunChoice SchemeFlow::destinationOf(const RunPlan &plan, const PhraseGenerator &phrases,
                                         const QString &checkSummary)
{
    if (plan.decision == RunDecision::ToList)
        return LargeRunChoice::ToList;
    // If the list size cannot be computed, the question shows 0 bytes.
    const qint64 listBytes = ListSink::bytesNeeded(phrases).value_or(0);
    return askAboutLargeRun(m_window, plan.phrases, listBytes, plan.decision == RunDecision::AskListOrFile,
                            checkSummary);
}

// Into the list; leaving out the phrases that break the rules, when set so, and saying how many.
void SchemeFlow::startListRun(PhraseGenerator phrases, const std::optional<RunPhrases> &checkedRun,
                              qint64 firstNumber, const CheckContext &context)
{
    // Without skipping, the generator numbers the phrases itself.
    if (!skipsViolations(m_checks)) {
        sayOutcomeOf(m_runs.start(std::make_unique<ListSink>(m_list, std::move(phrases))));
        return;
    }
    // With skipping, the generator is unnumbered and the sink numbers the lines it keeps from
    // firstNumber, so the list has no gaps; the verdicts are computed from the checked run's
    // keywords.
    const SkipRules skip{m_checks.current(), context};
    auto sink = std::make_unique<ListSink>(m_list, std::move(phrases), skip, firstNumber,
                                           RunVerdicts::of(*checkedRun, skip.rules, context));
    // Kept so that the skipped count can be read once the run completes.
    const ListSink *list = sink.get();
    SchemeRun *started = m_runs.start(std::move(sink));
    connect(&m_runs, &RunController::completed, started,
            [this, list] { emit statusMessage(skippedMessage(list->skipped(), m_checks.platform)); });
    sayOutcomeOf(started);
}

void SchemeFlow::generateGroups(const GroupWriting &writing)
{
    // A refused run has already been reported by countOrRefuse.
    const std::optional<GroupCount> count = countOrRefuse(writing.run);
    if (!count)
        return;
    const qint64 firstNumber = lineCountOf(m_list->document()) + 1;
    // A combination plan has no keyword count; its characters already include the line numbers.
    const RunPlan plan = planRun({.phrases = count->phrases,
                                  .characters = listCharactersOf(*count, firstNumber),
                                  .listCharacters = m_list->document()->characterCount()},
                                 m_thresholds);
    if (plan.decision == RunDecision::TooLarge)
        showRunTooLarge(m_window, plan.approximatePhrases);
    if (plan.decision == RunDecision::NothingToRun || plan.decision == RunDecision::TooLarge)
        return;
    emit statusMessage(groupCountText(*count));
    LargeRunChoice choice = LargeRunChoice::ToList;
    // The question for a combination run carries no check summary.
    if (plan.decision != RunDecision::ToList)
        choice = askAboutLargeRun(m_window, plan.phrases,
                                  ListSink::bytesNeeded(count->phrases, count->characters).value_or(0),
                                  plan.decision == RunDecision::AskListOrFile);
    switch (choice) {
    case LargeRunChoice::ToFile:
        m_exports.streamGroupRun(writing, *count);
        break;
    case LargeRunChoice::ToList:
        startGroupListRun(writing.run, firstNumber);
        break;
    case LargeRunChoice::Cancel:
        break;
    }
}

void SchemeFlow::writeGroupsToFile(const GroupWriting &writing)
{
    // Writing to a file skips the list plan and needs only the count.
    if (const std::optional<GroupCount> count = countOrRefuse(writing.run))
        m_exports.streamGroupRun(writing, *count);
}

// The run's count; a run beyond counting is refused, as a scheme run is.
std::optional<GroupCount> SchemeFlow::countOrRefuse(const GroupRun &run)
{
    // With no count, the refusal shows an approximate size computed in double.
    const std::optional<GroupCount> count = countGroupPhrases(run);
    if (!count)
        showRunTooLarge(m_window, approximateGroupPhrases(run));
    return count;
}

// Into the list, numbered on; leaving out the phrases that break the rules, when set so.
void SchemeFlow::startGroupListRun(const GroupRun &run, qint64 firstNumber)
{
    std::optional<SkipRules> skip;
    if (skipsViolations(m_checks))
        skip = SkipRules{m_checks.current(), checkContextBeforeSaving(m_keptProfile)};
    auto sink = std::make_unique<ListSink>(m_list, GroupPhrases(run), firstNumber, skip);
    const ListSink *list = sink.get();
    SchemeRun *started = m_runs.start(std::move(sink));
    if (skip)
        connect(&m_runs, &RunController::completed, started,
                [this, list] { emit statusMessage(skippedMessage(list->skipped(), m_checks.platform)); });
    sayOutcomeOf(started);
}

void SchemeFlow::dedupList()
{
    // Dedup does not start while another run is under way.
    if (m_runs.isRunning())
        return;
    auto sink = std::make_unique<ListDedupSink>(m_list);
    const ListDedupSink *dedup = sink.get();
    SchemeRun *started = m_runs.start(std::move(sink));
    connect(&m_runs, &RunController::completed, started,
            [this, dedup] { emit statusMessage(dedupMessage(dedup->result())); });
    sayOutcomeOf(started);
}

// Why the run failed, or that taking it back left the list as it was.
void SchemeFlow::sayOutcomeOf(SchemeRun *run)
{
    // Using the run as the context ties these messages to this run alone; they end when
    // RunController::end disconnects the run.
    connect(&m_runs, &RunController::failed, run,
            [this](const QString &reason) { emit statusMessage(reason); });
    connect(&m_runs, &RunController::cancelled, run, [this] { emit statusMessage(cancelledListRunText()); });
}

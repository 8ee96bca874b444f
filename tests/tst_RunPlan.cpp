/*
 * Checks planRun, which sorts a run by its size into a RunDecision, and skipsViolations, which
 * decides whether flagged phrases are dropped. The table rows vary the phrase count, an optional
 * character count and the characters already in the list. The thresholds are 1,000 lines and
 * 50,000 characters, and the list limit is 100,000. A run at or under both thresholds goes to the
 * list, a run past either one asks list or file, and a run whose characters plus the list's reach
 * the limit is offered only a file. A run that has phrases but no character count is TooLarge and
 * carries an approximate phrase count.
 */
#include "core/RunPlan.h"

#include <QTest>

using namespace tarvique;

// Registered so the data-driven columns below can hold these types, including the optional
// character count.
Q_DECLARE_METATYPE(tarvique::RunDecision)
Q_DECLARE_METATYPE(tarvique::Platform)
Q_DECLARE_METATYPE(tarvique::ViolationAction)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

constexpr LargeRunThresholds kThresholds{.lines = 1'000, .characters = 50'000};
// Passed as planRun's third argument in the size table; the two-argument calls further down leave
// the list limit to planRun.
constexpr qint64 kListLimit = 100'000;

} // namespace

class TestRunPlan : public QObject
{
    Q_OBJECT

private slots:
    void runGoesWhereItsSizeSays_data();
    void runGoesWhereItsSizeSays();
    void theListHoldsUpToItsOwnLimit_data();
    void theListHoldsUpToItsOwnLimit();
    void tooLargeARunNamesItsApproximateCount();
    void runsSkipOnlyWhenACheckSaysSo_data();
    void runsSkipOnlyWhenACheckSaysSo();
};

void TestRunPlan::runGoesWhereItsSizeSays_data()
{
    QTest::addColumn<qint64>("phrases");
    QTest::addColumn<std::optional<qint64>>("characters");
    QTest::addColumn<qint64>("listCharacters");
    QTest::addColumn<RunDecision>("decision");
    const auto chars = [](qint64 count) { return std::optional<qint64>(count); };
    QTest::newRow("zero phrases") << qint64(0) << chars(0) << qint64(0) << RunDecision::NothingToRun;
    QTest::newRow("zero phrases of no countable size")
        << qint64(0) << std::optional<qint64>() << qint64(0) << RunDecision::NothingToRun;
    QTest::newRow("one phrase") << qint64(1) << chars(10) << qint64(0) << RunDecision::ToList;
    QTest::newRow("exactly the line threshold")
        << qint64(1'000) << chars(10'000) << qint64(0) << RunDecision::ToList;
    // 1,001 lines at 10,000 characters passes only the line threshold, and that alone is enough to
    // ask.
    QTest::newRow("one line over") << qint64(1'001) << chars(10'000) << qint64(0)
                                   << RunDecision::AskListOrFile;
    QTest::newRow("exactly the character threshold")
        << qint64(10) << chars(50'000) << qint64(0) << RunDecision::ToList;
    QTest::newRow("one character over")
        << qint64(10) << chars(50'001) << qint64(0) << RunDecision::AskListOrFile;
    QTest::newRow("past counting") << qint64(1'000'000) << std::optional<qint64>() << qint64(0)
                                   << RunDecision::TooLarge;
    // 99,999 characters are past the 50,000 threshold but under the 100,000 limit, so the list is
    // still offered.
    QTest::newRow("one character short of the list's limit")
        << qint64(10) << chars(99'999) << qint64(0) << RunDecision::AskListOrFile;
    // Reaching the limit exactly, and not only passing it, removes the list as a choice.
    QTest::newRow("exactly the list's limit")
        << qint64(10) << chars(100'000) << qint64(0) << RunDecision::AskFileOnly;
    // 40,000 characters are under the threshold, but 40,000 + 60,000 already in the list = 100,000
    // reaches the limit, so only a file is offered.
    QTest::newRow("the list's own text counts")
        << qint64(10) << chars(40'000) << qint64(60'000) << RunDecision::AskFileOnly;
    // 100 + 99,850 = 99,950 stays under the limit, and the run itself is under both thresholds, so
    // it goes straight to the list.
    QTest::newRow("small run into a full list")
        << qint64(10) << chars(100) << qint64(99'850) << RunDecision::ToList;
}

void TestRunPlan::runGoesWhereItsSizeSays()
{
    QFETCH(qint64, phrases);
    QFETCH(std::optional<qint64>, characters);
    QFETCH(qint64, listCharacters);
    QFETCH(RunDecision, decision);
    // keywords and wordsPerPhrase stay fixed across rows, so only phrases, characters and
    // listCharacters tell the rows apart.
    const RunSize size{.keywords = 100,
                       .wordsPerPhrase = 2,
                       .phrases = phrases,
                       .characters = characters,
                       .listCharacters = listCharacters};
    const RunPlan plan = planRun(size, kThresholds, kListLimit);
    QCOMPARE(plan.decision, decision);
    // NothingToRun rows skip the count checks. Otherwise the plan repeats the phrase count and the
    // character count, with an absent count read as 0.
    if (decision != RunDecision::NothingToRun) {
        QCOMPARE(plan.phrases, phrases);
        QCOMPARE(plan.characters, characters.value_or(0));
    }
}

// The text box counts in 32 bits: 2^30 characters at most, whatever the thresholds.
void TestRunPlan::theListHoldsUpToItsOwnLimit_data()
{
    QTest::addColumn<qint64>("characters");
    QTest::addColumn<qint64>("listCharacters");
    QTest::addColumn<RunDecision>("decision");
    QTest::newRow("one short of 2^30") << kListCharacterLimit - 1 << qint64(0) << RunDecision::ToList;
    QTest::newRow("exactly 2^30") << kListCharacterLimit << qint64(0) << RunDecision::AskFileOnly;
    // 2^30 − 10 + 10 reaches the limit exactly, so only a file is offered; one fewer character
    // keeps the run under it.
    QTest::newRow("2^30 with the list's text")
        << kListCharacterLimit - 10 << qint64(10) << RunDecision::AskFileOnly;
    QTest::newRow("just under 2^30 with the list's text")
        << kListCharacterLimit - 11 << qint64(10) << RunDecision::ToList;
}

void TestRunPlan::theListHoldsUpToItsOwnLimit()
{
    QFETCH(qint64, characters);
    QFETCH(qint64, listCharacters);
    QFETCH(RunDecision, decision);
    // Thresholds at the qint64 maximum can never be passed, so only the list's limit decides.
    const LargeRunThresholds unbounded{.lines = std::numeric_limits<qint64>::max(),
                                       .characters = std::numeric_limits<qint64>::max()};
    const RunPlan plan =
        planRun({.keywords = 10, .phrases = 5, .characters = characters, .listCharacters = listCharacters},
                unbounded);
    QCOMPARE(plan.decision, decision);
}

void TestRunPlan::tooLargeARunNamesItsApproximateCount()
{
    // A million keywords taken four at a time: C(1,000,000, 4) ≈ 10^24 / 24 ≈ 4.17e22, which the
    // two bounds bracket. The phrases field of 1 does not set this figure.
    const RunPlan plan = planRun(
        {.keywords = 1'000'000, .wordsPerPhrase = 4, .phrases = 1, .characters = std::nullopt}, kThresholds);
    QCOMPARE(plan.decision, RunDecision::TooLarge);
    QVERIFY(plan.approximatePhrases > 4e22);
    QVERIFY(plan.approximatePhrases < 4.2e22);
}

void TestRunPlan::runsSkipOnlyWhenACheckSaysSo_data()
{
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<ViolationAction>("onViolation");
    QTest::addColumn<bool>("skips");
    // With no platform nothing is checked, so even Skip does not skip.
    QTest::newRow("no platform, skip set") << Platform::None << ViolationAction::Skip << false;
    QTest::newRow("Baidu, skip") << Platform::Baidu << ViolationAction::Skip << true;
    // Only a platform paired with Skip makes skipsViolations true; Ask and Export leave it false.
    QTest::newRow("Baidu, ask") << Platform::Baidu << ViolationAction::Ask << false;
    QTest::newRow("Baidu, export anyway") << Platform::Baidu << ViolationAction::Export << false;
}

void TestRunPlan::runsSkipOnlyWhenACheckSaysSo()
{
    QFETCH(Platform, platform);
    QFETCH(ViolationAction, onViolation);
    QFETCH(bool, skips);
    CheckOptions options;
    options.platform = platform;
    options.onViolation = onViolation;
    QCOMPARE(skipsViolations(options), skips);
}

QTEST_GUILESS_MAIN(TestRunPlan)
#include "tst_RunPlan.moc"

/*
 * Checks the phrases GroupPhrases writes against an oracle that walks every pattern with plain
 * recursion, using random small runs and hand-built ones. A local Filters value holds each filter
 * in plain form. The oracle applies it directly, and setFilters copies it into the run's own
 * filters, so both sides judge the same rules. Other tests check that countGroupPhrases is exact
 * without filters and an upper bound with them. They also cover the faults checkGroupRun reports,
 * overflow refusal, line numbering in appendTo, wordOf, and the order everyOrder yields.
 */
#include "core/GroupRun.h"
#include "core/Tidy.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

using namespace tarvique;

namespace {

// Words that meet in the ways runs meet them: one inside another, the same in two groups,
// Latin case, full width, inner blanks, blanks and U+200B at their ends.
const QStringList kVocabulary = {u"北京"_qs, u"鲜花"_qs, u"鲜花速递"_qs,   u"北京鲜花"_qs,   u"a"_qs,
                                 u"A"_qs,    u"ｂ"_qs,   u"b c"_qs,        u"x1"_qs,         u"花"_qs,
                                 u"上海"_qs, u" 花"_qs,  u"鲜花\u3000"_qs, u"\u200B北京"_qs, u"a  "_qs};

// Custom joins that folding trims or collapses, and one it leaves.
const QString kCustomJoins[] = {u"-+"_qs, u"  "_qs, u"\u3000"_qs, u"\u200B"_qs};

// Holds all five join modes; randomRun picks one with bounded(5), so this array and that bound
// must change together.
const JoinMode kJoins[] = {JoinMode::Blank, JoinMode::None, JoinMode::Smart, JoinMode::SmartSpaced,
                           JoinMode::Custom};

// As matching compares: tidied, Latin in one case (the vocabulary's only letters are Latin).
QString folded(const QString &text)
{
    return tidyKeyword(text).toLower();
}

// Mirrors the run's filter fields so the oracle can apply them on its own; a max of zero means no
// limit, and a min of zero lets every length through.
struct Filters {
    QStringList onlyWith;
    QStringList without;
    int minCharacters = 0;
    int maxCharacters = 0;
    int maxBytes = 0;
    bool noRepeat = false;
    QStringList exclude;
};

// Matches on folded text both ways, so "Ａ" finds "a"; a word that folds to nothing is skipped
// rather than matching every phrase.
bool holdsAny(const QString &phrase, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString &word) {
        return !folded(word).isEmpty() && folded(phrase).contains(folded(word));
    });
}

// Applies the filters in the oracle's order: required words, forbidden words, length, repeats,
// then exact exclusion; the first that fails drops the phrase.
bool keeps(const QStringList &words, const QString &phrase, const Filters &filters)
{
    if (!filters.onlyWith.isEmpty() && !holdsAny(phrase, filters.onlyWith))
        return false;
    if (holdsAny(phrase, filters.without))
        return false;
    // Lengths count code points, so a character outside the BMP counts once, not as two UTF-16
    // units.
    const qsizetype characters = phrase.toUcs4().size();
    qsizetype bytes = 0;
    // Bytes count one for ASCII and two for any other code point; "北京 a" is 4 characters and 6
    // bytes.
    for (char32_t c : phrase.toUcs4())
        bytes += c < 0x80 ? 1 : 2;
    if (characters < filters.minCharacters
        || (filters.maxCharacters > 0 && characters > filters.maxCharacters)
        || (filters.maxBytes > 0 && bytes > filters.maxBytes))
        return false;
    // The repeat check uses the raw words, not folded ones, and rejects a phrase when one word
    // contains another, so 鲜花 with 鲜花速递, or the same word twice, fails.
    for (qsizetype i = 0; filters.noRepeat && i < words.size(); ++i) {
        for (qsizetype j = 0; j < words.size(); ++j) {
            if (i != j && words[i].contains(words[j]))
                return false;
        }
    }
    // Exclusion compares whole phrases after folding, so "北京鲜花" excludes "北京鲜花" but not "北京鲜花速递".
    for (const QString &line : filters.exclude) {
        if (folded(line) == folded(phrase))
            return false;
    }
    return true;
}

// Nested loops over every pattern's groups, "left out" first; a word sequence seen before is
// skipped.
QStringList oraclePhrases(const GroupRun &run, const Filters &filters)
{
    QStringList phrases;
    // Keyed by word sequence, not phrase text: two sequences that join to the same text both pass,
    // and a sequence marked seen stays seen even if the filters then drop it.
    QSet<QStringList> seen;
    for (const QList<int> &pattern : patternIndexes(run)) {
        std::function<void(int, QStringList)> walk = [&](int position, QStringList words) {
            if (position == pattern.size()) {
                // A sequence is empty only when every group in the pattern was left out; it yields
                // no phrase.
                if (words.isEmpty() || seen.contains(words))
                    return;
                seen.insert(words);
                const QString phrase = joinParts(run.join, run.custom, words);
                if (keeps(words, phrase, filters))
                    phrases.append(phrase);
                return;
            }
            const WordGroup &group = run.groups[pattern[position]];
            // Recursing without the optional group before trying its words is what puts the
            // shorter phrase first.
            if (group.optional)
                walk(position + 1, words);
            for (const QString &word : group.words)
                walk(position + 1, words + QStringList{word});
        };
        walk(0, {});
    }
    return phrases;
}

QStringList generated(const GroupRun &run)
{
    // Pieces of 7 are small enough that most runs need several appendTo calls, which checks that
    // phrases continue correctly across piece boundaries.
    GroupPhrases phrases(run);
    QString text;
    while (!phrases.atEnd())
        phrases.appendTo(text, 7);
    // Splitting an empty text would give one empty line, so an empty result becomes an empty list.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Builds one to four groups with one to three words each, so a word can repeat within or across
// groups. Each group is optional with a one-in-three chance. It adds zero to three patterns that
// may name a group twice, and picks any join.
GroupRun randomRun(QRandomGenerator &random)
{
    GroupRun run;
    const int groups = random.bounded(1, 5);
    for (int g = 0; g < groups; ++g) {
        WordGroup group{
            .name = u"g"_qs + QString::number(g), .words = {}, .optional = random.bounded(3) == 0};
        const int words = random.bounded(1, 4);
        for (int w = 0; w < words; ++w)
            group.words.append(kVocabulary[random.bounded(int(kVocabulary.size()))]);
        run.groups.append(group);
    }
    const int patterns = random.bounded(0, 4);
    for (int p = 0; p < patterns; ++p) {
        QStringList pattern;
        // Pattern length runs up to one more than the group count, which forces a repeated group
        // in some patterns.
        const int length = random.bounded(1, groups + 2);
        for (int i = 0; i < length; ++i)
            pattern.append(run.groups[random.bounded(groups)].name);
        run.patterns.append(pattern);
    }
    run.join = kJoins[random.bounded(5)];
    run.custom = kCustomJoins[random.bounded(int(std::size(kCustomJoins)))];
    return run;
}

void setFilters(GroupRun &run, const Filters &filters)
{
    run.filters.onlyWith = filters.onlyWith;
    run.filters.without = filters.without;
    run.filters.minCharacters = filters.minCharacters;
    run.filters.maxCharacters = filters.maxCharacters;
    run.filters.maxBytes = filters.maxBytes;
    run.filters.noRepeat = filters.noRepeat;
    // Exclude is left unset when there is nothing to exclude, so the run keeps its default rather
    // than an empty list.
    if (!filters.exclude.isEmpty()) {
        auto exclude = std::make_shared<ExcludeList>();
        for (const QString &line : filters.exclude)
            exclude->addLine(line);
        run.filters.exclude = exclude;
    }
}

} // namespace

class TestGroupRun : public QObject
{
    Q_OBJECT

private slots:
    void makesWhatNestedLoopsMake_data();
    void makesWhatNestedLoopsMake();
    void judgesTheLastGroupAFewAtATime_data();
    void judgesTheLastGroupAFewAtATime();
    void leavesOutOptionalGroupsFirst();
    void writesAPhraseMadeTwiceAtItsFirstPlace();
    void givesEachPhraseTheWordOfEveryGroup();
    void numbersLinesFromTheNumberGiven();
    void piecesEndSoonWhenFiltersKeepNothing();
    void refusesWhatCannotRun_data();
    void refusesWhatCannotRun();
    void refusesToCountPastAnyNumber();
    void addsEveryOrder();
};

// Random small runs, each filter alone and all together, against the oracle; the count
// exact without filters and at most with them.
void TestGroupRun::makesWhatNestedLoopsMake_data()
{
    QTest::addColumn<int>("filter");
    for (int filter = 0; filter <= 7; ++filter)
        QTest::addRow("filter %d", filter) << filter;
}

void TestGroupRun::makesWhatNestedLoopsMake()
{
    QFETCH(int, filter);
    // The seed depends only on the row, so a failing round replays the same runs.
    QRandomGenerator random(quint32(1000 + filter));
    const Filters kinds[] = {
        {},
        {.onlyWith = {u"鲜花"_qs, u"Ａ"_qs}},
        {.without = {u"北京"_qs, u"B  C"_qs}},
        {.minCharacters = 3, .maxCharacters = 7},
        {.maxBytes = 9},
        {.noRepeat = true},
        {.exclude = {u" 北京 鲜花"_qs, u"a"_qs, u"鲜花a"_qs, u"x1 北京"_qs, u"北京鲜花"_qs}},
        {.onlyWith = {u"花"_qs},
         .without = {u"x"_qs},
         .minCharacters = 2,
         .maxCharacters = 9,
         .maxBytes = 14,
         .noRepeat = true,
         .exclude = {u"鲜花 上海"_qs, u"花上海"_qs}},
    };
    const Filters &filters = kinds[filter];
    for (int round = 0; round < 120; ++round) {
        GroupRun run = randomRun(random);
        setFilters(run, filters);
        // At most four groups with nonempty names and patterns, so every random run must pass the
        // check.
        QVERIFY(checkGroupRun(run).ok());
        const QStringList expected = oraclePhrases(run, filters);
        QCOMPARE(generated(run), expected);
        const std::optional<GroupCount> count = countGroupPhrases(run);
        QVERIFY(count);
        // Only the unfiltered row is exact; every other row sets a filter, so its count may only
        // overestimate.
        if (filter == 0) {
            QVERIFY(count->exact);
            QCOMPARE(count->phrases, expected.size());
        } else {
            QVERIFY(!count->exact);
            QVERIFY(count->phrases >= expected.size());
        }
        // The character estimate must cover every phrase and a newline after each: joined length
        // holds n − 1 newlines, and the + 1 brings it to n. It must be at least 1 even when
        // nothing is kept.
        QVERIFY(*count->characters >= expected.join(u'\n').size() + 1);
    }
}

// The last group's words are judged a batch at a time: groups of about a batch's size, with
// excluded phrases and dropped words on both sides of its ends, against the oracle.
void TestGroupRun::judgesTheLastGroupAFewAtATime_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("join");
    QTest::addColumn<bool>("optional");
    // Word counts just under, at, just over, and past twice the batch size put batch boundaries
    // inside, at, and beyond the group's end.
    constexpr int batch = GroupPhrases::kFoldsAhead;
    for (const int words : {batch - 1, batch, batch + 1, 2 * batch + 1}) {
        QTest::addRow("%d words, blank", words) << words << int(JoinMode::Blank) << false;
        QTest::addRow("%d words, smart, optional", words) << words << int(JoinMode::Smart) << true;
    }
}

void TestGroupRun::judgesTheLastGroupAFewAtATime()
{
    QFETCH(int, words);
    QFETCH(int, join);
    QFETCH(bool, optional);
    constexpr int batch = GroupPhrases::kFoldsAhead;
    WordGroup last{.name = u"B"_qs, .words = {}, .optional = optional};
    for (int i = 0; i < words; ++i)
        last.words.append((i % 3 == 0 ? u"x"_qs : u"花"_qs) + QString::number(i));
    GroupRun run{.groups = {{u"A"_qs, {u"北京"_qs, u"花1"_qs, u"上海"_qs}, false}, last},
                 .patterns = {{u"A"_qs, u"B"_qs}, {u"B"_qs, u"A"_qs}},
                 .join = JoinMode(join),
                 .custom = {},
                 .filters = {}};
    Filters filters{.without = {u"7"_qs}};
    // Excludes the A-first phrases at each batch edge, counted from the front with 北京 and from the
    // back with 上海. An index past the group's end is skipped, and duplicates in the list are
    // harmless.
    for (const int at : {0, batch - 1, batch, batch + 1, words - 1}) {
        if (at >= words)
            continue;
        filters.exclude.append(joinParts(run.join, {}, {u"北京"_qs, last.words[at]}));
        filters.exclude.append(joinParts(run.join, {}, {u"上海"_qs, last.words[words - 1 - at]}));
    }
    setFilters(run, filters);
    QCOMPARE(generated(run), oraclePhrases(run, filters));
}

void TestGroupRun::leavesOutOptionalGroupsFirst()
{
    const GroupRun run{
        .groups = {{u"地域"_qs, {u"北京"_qs, u"上海"_qs}, true}, {u"产品"_qs, {u"鲜花"_qs}, false}},
        .patterns = {},
        .join = JoinMode::None,
        .custom = {},
        .filters = {}};
    // With no patterns the groups run in their given order; the optional 地域 is left out first, so
    // 鲜花 comes before 北京鲜花.
    QCOMPARE(generated(run), (QStringList{u"鲜花"_qs, u"北京鲜花"_qs, u"上海鲜花"_qs}));
}

// 北京 鲜花 made by both orders' patterns and by an optional group that is in both.
void TestGroupRun::writesAPhraseMadeTwiceAtItsFirstPlace()
{
    const GroupRun run{.groups = {{u"A"_qs, {u"北京"_qs}, true}, {u"B"_qs, {u"北京"_qs, u"鲜花"_qs}, false}},
                       .patterns = {{u"A"_qs, u"B"_qs}, {u"B"_qs}, {u"B"_qs, u"A"_qs}},
                       .join = JoinMode::Blank,
                       .custom = {},
                       .filters = {}};
    // Tracing AB, then B, then BA: AB gives 北京, 鲜花, 北京 北京, 北京 鲜花; B repeats two of these; BA adds
    // only 鲜花 北京. The count must match the five kept, so it too counts each sequence once.
    const QStringList expected{u"北京"_qs, u"鲜花"_qs, u"北京 北京"_qs, u"北京 鲜花"_qs, u"鲜花 北京"_qs};
    QCOMPARE(generated(run), expected);
    QCOMPARE(countGroupPhrases(run)->phrases, expected.size());
}

void TestGroupRun::givesEachPhraseTheWordOfEveryGroup()
{
    const GroupRun run{
        .groups = {{u"地域"_qs, {u"北京"_qs}, true}, {u"产品"_qs, {u"鲜花"_qs, u"礼盒"_qs}, false}},
        .patterns = {{u"产品"_qs, u"地域"_qs}},
        .join = JoinMode::None,
        .custom = {},
        .filters = {}};
    GroupPhrases phrases(run);
    QStringList seen;
    while (const std::optional<QStringView> phrase = phrases.next())
        seen.append(phrase->toString() + u'|' + phrases.wordOf(0) + u'|' + phrases.wordOf(1));
    QCOMPARE(seen, (QStringList{u"鲜花||鲜花"_qs, u"鲜花北京|北京|鲜花"_qs, u"礼盒||礼盒"_qs,
                                u"礼盒北京|北京|礼盒"_qs}));
}

// Written in pieces of about one line, so that a piece starts with a separator.
void TestGroupRun::numbersLinesFromTheNumberGiven()
{
    const GroupRun run{
        .groups = {{u"地域"_qs, {u"北京"_qs, u"上海"_qs}, false}, {u"产品"_qs, {u"鲜花"_qs}, true}},
        .patterns = {},
        .join = JoinMode::Blank,
        .custom = {},
        .filters = {}};
    GroupPhrases phrases(run);
    QString text;
    while (!phrases.atEnd())
        phrases.appendTo(text, 1, u"\n", 9);
    // Numbers start at the given 9 and are not padded (9, then 10). The separator goes between
    // lines, with none after the last.
    QCOMPARE(text, u"9. 北京\n10. 北京 鲜花\n11. 上海\n12. 上海 鲜花"_qs);
}

// 包含 keeps only the last of 90,000 phrases: a piece still ends after about as many phrases
// as its characters, so that a run's step never goes through the whole run to find one.
void TestGroupRun::piecesEndSoonWhenFiltersKeepNothing()
{
    // 300 words per group makes 90,000 phrases; only 末 followed by 尾 contains 末尾, and it is the
    // last one made.
    GroupRun run{.groups = {{u"A"_qs, {}, false}, {u"B"_qs, {}, false}},
                 .patterns = {},
                 .join = JoinMode::None,
                 .custom = {},
                 .filters = {}};
    for (int i = 0; i < 299; ++i) {
        run.groups[0].words.append(u"a"_qs + QString::number(i));
        run.groups[1].words.append(u"b"_qs + QString::number(i));
    }
    run.groups[0].words.append(u"末"_qs);
    run.groups[1].words.append(u"尾"_qs);
    setFilters(run, {.onlyWith = {u"末尾"_qs}});
    GroupPhrases phrases(run);
    QString text;
    // appendTo returns how many phrases it wrote, zero here, yet the run is not at its end.
    QCOMPARE(phrases.appendTo(text, 100), 0);
    QVERIFY(text.isEmpty());
    QVERIFY(!phrases.atEnd());
    // Asking for 100 lets the piece judge at most 100 phrases plus one batch ahead before it
    // returns.
    QVERIFY2(phrases.produced() <= 100 + GroupPhrases::kFoldsAhead, QByteArray::number(phrases.produced()));
    while (!phrases.atEnd())
        phrases.appendTo(text, 100);
    QCOMPARE(text, u"末尾"_qs);
}

void TestGroupRun::refusesWhatCannotRun_data()
{
    QTest::addColumn<GroupRun>("run");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("name");
    const WordGroup a{u"a"_qs, {u"x"_qs}, false};
    const WordGroup b{u"b"_qs, {u"y"_qs}, false};
    GroupRun seven;
    for (int i = 1; i <= 7; ++i)
        seven.groups.append({QString::number(i), {u"w"_qs}, false});
    QTest::addRow("none") << GroupRun{} << int(GroupFault::NoGroups) << QString();
    QTest::addRow("seventh") << seven << int(GroupFault::TooManyGroups) << u"7"_qs;
    // A group whose only word is a blank counts as empty.
    QTest::addRow("empty") << GroupRun{.groups = {a, {u"b"_qs, {u" "_qs}, false}}}
                           << int(GroupFault::EmptyGroup) << u"b"_qs;
    // The duplicate is reported by the name both groups share, here from the third group.
    QTest::addRow("twice") << GroupRun{.groups = {a, b, a}} << int(GroupFault::DuplicateName) << u"a"_qs;
    QTest::addRow("unknown") << GroupRun{.groups = {a, b}, .patterns = {{u"a"_qs}, {u"b"_qs, u"c"_qs}}}
                             << int(GroupFault::UnknownGroup) << u"c"_qs;
    QTest::addRow("empty pattern") << GroupRun{.groups = {a}, .patterns = {{}}}
                                   << int(GroupFault::EmptyPattern) << QString();
    QTest::addRow("fine") << GroupRun{.groups = {a, b}, .patterns = {{u"b"_qs, u"a"_qs}}}
                          << int(GroupFault::None) << QString();
}

void TestGroupRun::refusesWhatCannotRun()
{
    QFETCH(GroupRun, run);
    QFETCH(int, fault);
    QFETCH(QString, name);
    const GroupCheck check = checkGroupRun(run);
    QCOMPARE(int(check.fault), fault);
    QCOMPARE(check.name, name);
}

// Ten patterns of six groups of 2,000 words: 6.4 × 10^20 phrases.
void TestGroupRun::refusesToCountPastAnyNumber()
{
    GroupRun run;
    QStringList words;
    for (int i = 0; i < 2000; ++i)
        words.append(QString::number(i));
    QStringList names;
    // The product of 6.4 × 10^20 is past 2^64 ≈ 1.8 × 10^19, so no 64-bit count can hold it.
    for (int g = 0; g < kMaxGroups; ++g) {
        run.groups.append({QString::number(g), words, false});
        names.append(QString::number(g));
    }
    for (int p = 0; p < 10; ++p)
        run.patterns.append(names);
    // Past that range countGroupPhrases returns no value rather than a wrapped count, and a
    // generator built on the same run yields nothing at its first next().
    QVERIFY(!countGroupPhrases(run));
    GroupPhrases phrases(run);
    QVERIFY(!phrases.next());
}

void TestGroupRun::addsEveryOrder()
{
    // Each item takes the first place in turn, in the given order, and the rest follow in every
    // order built the same way, so b a c comes first and c a b last.
    QCOMPARE(everyOrder({u"b"_qs, u"a"_qs, u"c"_qs}), (QList<QStringList>{{u"b"_qs, u"a"_qs, u"c"_qs},
                                                                          {u"b"_qs, u"c"_qs, u"a"_qs},
                                                                          {u"a"_qs, u"b"_qs, u"c"_qs},
                                                                          {u"a"_qs, u"c"_qs, u"b"_qs},
                                                                          {u"c"_qs, u"b"_qs, u"a"_qs},
                                                                          {u"c"_qs, u"a"_qs, u"b"_qs}}));
}

// Only QtCore is needed, since nothing here draws a widget.
QTEST_GUILESS_MAIN(TestGroupRun)
#include "tst_GroupRun.moc"

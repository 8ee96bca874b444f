/*
 * Checks each platform's keyword rules on single phrases and on whole runs of joined keywords.
 * problemsOf names every rule a phrase breaks, and PhraseChecker::keeps must give the same yes or
 * no. Rules are also read from and written to settings. For runs, countViolations is compared with
 * a brute force that joins and checks every phrase, and with how many phrases KeptPhrases leaves
 * out when the run is generated. RunVerdicts, ListCheck, listWithout and a streamed RunWriter are
 * held to the same per-phrase check. Random inputs come from fixed seeds, so any failing round
 * repeats exactly.
 */
#include "PhraseOracle.h"
#include "core/Joining.h"
#include "core/PhraseGenerator.h"
#include "core/PlatformCheck.h"
#include "core/PlatformRules.h"
#include "core/RunWriter.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvique;

// Registering Problems as a metatype lets it be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(tarvique::Problems)

namespace {

// Every phrase of a run, joined as the export writes it, checked one by one: the count the
// counting program must match.
qint64 bruteForceViolations(const QString &main, const QStringList &keywords, int k, JoinMode join,
                            const QString &custom, const PlatformRules &rules, const CheckContext &context,
                            bool anyOrder = false)
{
    // The counter must be qint64, since runs over many keywords have far more phrases than an int
    // holds.
    qint64 count = 0;
    // bruteForceParts yields the parts of each phrase, once per order when anyOrder is set. Each
    // phrase is joined with the same mode and custom text as the export and counts once, however
    // many problems it has.
    for (const QStringList &parts : testsupport::bruteForceParts(main, keywords, k, anyOrder))
        count += problemsOf(joinParts(join, custom, parts), rules, context).isEmpty() ? 0 : 1;
    return count;
}

// What a run that leaves out the phrases breaking the rules leaves out of the same run.
qint64 leftOutByTheRun(const QString &main, const QStringList &keywords, int k, JoinMode join,
                       const QString &custom, const PlatformRules &rules, const CheckContext &context,
                       bool anyOrder)
{
    // Phrases are unnumbered and one per line, so KeptPhrases sees each phrase as a separate line
    // of the built text.
    const PhraseGenerator::Style style{
        .numbered = false, .separator = "\n", .join = join, .custom = custom, .anyOrder = anyOrder};
    PhraseGenerator phrases(main, keywords, k, 1, style);
    // A run with no phrases has nothing to skip; the early return avoids building and checking an
    // empty text.
    if (phrases.total() == 0)
        return 0;
    // Numbering is off here, so only skipped() matters; the kept text in out is thrown away.
    KeptPhrases kept(rules, context, 0, false);
    QString out;
    // The whole run goes in as one piece, unlike keptPhrasesAreNumberedWithoutGaps, which cuts it.
    kept.appendKept(phrases.buildAll(), out);
    return kept.skipped();
}

// A random keyword from pieces that matter to the rules: Chinese and Latin of various
// widths, words, blanks at either end, a forbidden character, one outside GBK, the first
// characters of a spreadsheet's formulas.
QString randomKeyword(QRandomGenerator &random)
{
    // Pieces are joined with no blank between them, so "a" followed by "seo" makes one word, and "
    // " can land inside a keyword or at either end of it.
    static const QStringList pieces{"手机", "价格", "a",     "seo", "iPhone 15", " ", "北京",
                                    "!",    "😀",    "x y z", "12",  "=",         "-", "+@"};
    QString keyword;
    // Each keyword gets one to three pieces.
    const int count = 1 + int(random.bounded(3));
    for (int i = 0; i < count; ++i)
        keyword += pieces[int(random.bounded(pieces.size()))];
    // A keyword of blanks alone becomes "词". Keywords that only start or end with a blank are kept
    // untrimmed, so the rules still meet blanks at the ends.
    return keyword.trimmed().isEmpty() ? QStringLiteral("词") : keyword;
}

// Google or Baidu defaults, with the limits shrunk so short random phrases often cross them:
// maxLength 6 to 25, and maxWords either 0 or 2 to 5, each half the time.
PlatformRules smallRules(QRandomGenerator &random)
{
    PlatformRules rules = PlatformRules::defaults(random.bounded(2) ? Platform::Google : Platform::Baidu);
    rules.maxLength = 6 + int(random.bounded(20));
    rules.maxWords = random.bounded(2) ? 2 + int(random.bounded(4)) : 0;
    return rules;
}

} // namespace

// The platforms' keyword rules: each limit at its boundary, the reasons as the check words
// them, the settings, and the count of rule-breaking phrases before a run.
class TestPlatformRules : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills the rows that QTest runs the slot of the same name once for.
    void reasonsAtTheBoundaries_data();
    void reasonsAtTheBoundaries();
    void everyForbiddenCharacterOfGoogle();
    void formulaStartsAreFlaggedInSpreadsheetText_data();
    void formulaStartsAreFlaggedInSpreadsheetText();
    void rulesReadFromSettingsOrTheirDefaults();
    void countMatchesEveryPhraseChecked_data();
    void countMatchesEveryPhraseChecked();
    void countIsExactWhereJoinsVary();
    void countCostsLittleForTenThousandKeywords();
    void countIsNotSizedByLimitsNoPhraseReaches();
    void countGivesUpOnlyWhereTheKeywordsAreLong();
    void quickVerdictAgreesWithTheReasons();
    void listCheckNumbersLinesAndListsTheFirstThousand();
    void listWithoutLeavesOutJustThoseLines_data();
    void listWithoutLeavesOutJustThoseLines();
    void keptPhrasesAreNumberedWithoutGaps();
    void verdictsByPartsAgreeWithEveryPhraseChecked_data();
    void verdictsByPartsAgreeWithEveryPhraseChecked();
    void streamedRunSkipsInAnyPieces_data();
    void streamedRunSkipsInAnyPieces();
};

// Rows sit just below, at and just above each limit. Each Problem lists the code, then the limit,
// then the length found.
void TestPlatformRules::reasonsAtTheBoundaries_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("matchTypes");
    QTest::addColumn<Problems>("problems");
    const int google = int(Platform::Google);
    const int baidu = int(Platform::Baidu);
    const int microsoft = int(Platform::Microsoft);
    const QByteArray utf8("UTF-8");
    // Google counts characters, so 80 identical ones pass and 81 give TooManyCharacters with limit
    // 80 and count 81.
    QTest::newRow("google 79 characters") << google << QString(79, u'好') << utf8 << false << Problems{};
    QTest::newRow("google 80 characters") << google << QString(80, u'好') << utf8 << false << Problems{};
    QTest::newRow("google 81 characters") << google << QString(81, u'好') << utf8 << false
                                          << Problems{Problem{ProblemCode::TooManyCharacters, 80, 81}};
    // 40 letters and 40 emoji are 80 code points but 120 UTF-16 units; passing shows that length
    // is counted in code points.
    QTest::newRow("google counts code points")
        << google << QString(QString(40, u'a') + QString("😀").repeated(40)) << utf8 << false << Problems{};
    QTest::newRow("google 10 words") << google << QString("a b c d e f g h i j") << utf8 << false
                                     << Problems{};
    QTest::newRow("google 11 words") << google << QString("a b c d e f g h i j k") << utf8 << false
                                     << Problems{Problem{ProblemCode::TooManyWords, 10, 11}};
    // Baidu counts two bytes for a Chinese character and one for a Latin letter, not UTF-8's
    // three: four characters make 8, and 19 汉 plus "a" make 39.
    QTest::newRow("baidu 网站推广 is 8 bytes") << baidu << QString("网站推广") << utf8 << false << Problems{};
    QTest::newRow("baidu 39 bytes") << baidu << QString(19, u'汉') + "a" << utf8 << false << Problems{};
    QTest::newRow("baidu 40 bytes") << baidu << QString(19, u'汉') + "ab" << utf8 << false << Problems{};
    QTest::newRow("baidu 41 bytes") << baidu << QString(19, u'汉') + "abc" << utf8 << false
                                    << Problems{Problem{ProblemCode::TooManyBytes, 40, 41}};
    // The Chinese full stop also counts two bytes: 网站推广。 is 10 bytes, and four of them make
    // exactly 40.
    QTest::newRow("baidu 网站推广。 x4 is 40 bytes")
        << baidu << QString("网站推广。").repeated(4) << utf8 << false << Problems{};
    QTest::newRow("microsoft 101 characters") << microsoft << QString(101, u'x') << utf8 << false
                                              << Problems{Problem{ProblemCode::TooManyCharacters, 100, 101}};
    // An empty phrase reports only Empty, with no length problem.
    QTest::newRow("empty") << baidu << QString() << utf8 << false << Problems{Problem{ProblemCode::Empty}};
    QTest::newRow("blank at the end")
        << microsoft << QString("手机 ") << utf8 << false << Problems{Problem{ProblemCode::BlankAtEnds}};
    // A no-break space counts as a blank at the end, like an ordinary space.
    QTest::newRow("no-break space at the end") << microsoft << QString::fromUtf16(u"手机\u00A0") << utf8
                                               << false << Problems{Problem{ProblemCode::BlankAtEnds}};
    // Ten letters apart by no-break spaces, then a thin space and k, make 11 words: these blanks
    // separate words too.
    QTest::newRow("google words apart by no-break spaces")
        << google
        << QString("a b c d e f g h i j").replace(u' ', QChar(0x00A0)) + QString::fromUtf16(u"\u2009k")
        << utf8 << false << Problems{Problem{ProblemCode::TooManyWords, 10, 11}};
    // The ideographic space U+3000 at the start is a blank at the ends as well.
    QTest::newRow("ideographic blank at the start")
        << microsoft << QString("\u3000手机") << utf8 << false << Problems{Problem{ProblemCode::BlankAtEnds}};
    QTest::newRow("control character") << microsoft << QString("手\x01机") << utf8 << false
                                       << Problems{Problem{ProblemCode::ControlCharacter}};
    // A Problem for an unencodable character names both the character and the encoding that cannot
    // hold it.
    QTest::newRow("outside GBK") << microsoft << QString("手机😀") << QByteArray("GBK") << false
                                 << Problems{Problem{.code = ProblemCode::Unencodable,
                                                     .character = "😀",
                                                     .encoding = "GBK"}};
    // The same emoji passes in GB18030, so this check depends on the encoding and not on the
    // character alone.
    QTest::newRow("GB18030 holds it")
        << microsoft << QString("手机😀") << QByteArray("GB18030") << false << Problems{};
    // With match types on, "[" is reported as a match symbol; the next row shows it passes when
    // they are off.
    QTest::newRow("match symbol with match types")
        << microsoft << QString("手机[新]") << utf8 << true
        << Problems{Problem{.code = ProblemCode::MatchSymbol, .character = "["}};
    QTest::newRow("match symbol without them")
        << microsoft << QString("手机[新]") << utf8 << false << Problems{};
    // " 手机!" and 80 x are 84 characters. The compare is of whole lists, so problemsOf must report
    // blanks, then length, then forbidden characters, in that order.
    QTest::newRow("several at once") << google << QString(" 手机!") + QString(80, u'x') << utf8 << false
                                     << Problems{Problem{ProblemCode::BlankAtEnds},
                                                 Problem{ProblemCode::TooManyCharacters, 80, 84},
                                                 Problem{.code = ProblemCode::ForbiddenCharacter,
                                                         .character = "!"}};
}

void TestPlatformRules::reasonsAtTheBoundaries()
{
    QFETCH(int, platform);
    QFETCH(QString, phrase);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, matchTypes);
    QFETCH(Problems, problems);
    const PlatformRules rules = PlatformRules::defaults(Platform(platform));
    // The context is built from encoding and matchTypes only; the spreadsheet flag keeps its
    // default.
    QCOMPARE(problemsOf(phrase, rules, {encoding, matchTypes}), problems);
}

void TestPlatformRules::formulaStartsAreFlaggedInSpreadsheetText_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("spreadsheetText");
    QTest::addColumn<QString>("flagged"); // the character named, empty for none
    // The flagged column holds the one character the FormulaStart problem must name.
    QTest::newRow("=") << "=SUM(1)" << true << "=";
    QTest::newRow("+") << "+86 手机" << true << "+";
    QTest::newRow("-") << "-免费" << true << "-";
    QTest::newRow("@") << "@手机" << true << "@";
    QTest::newRow("tab") << "\t手机" << true << "\t";
    QTest::newRow("carriage return") << "\r手机" << true << "\r";
    // Formula characters count only as the first character, so "-" and "=" inside a phrase are not
    // flagged.
    QTest::newRow("inside") << "手机-价格=1" << true << "";
    QTest::newRow("plain") << "手机 价格" << true << "";
    // Outside spreadsheet text, a leading "=" is not a problem at all.
    QTest::newRow("not for a spreadsheet") << "=SUM(1)" << false << "";
}

// A csv or tsv export without the guard: a phrase a spreadsheet would run as a formula.
void TestPlatformRules::formulaStartsAreFlaggedInSpreadsheetText()
{
    QFETCH(QString, phrase);
    QFETCH(bool, spreadsheetText);
    QFETCH(QString, flagged);
    const PlatformRules rules = PlatformRules::defaults(Platform::Baidu);
    // The third field turns on the spreadsheet-text check.
    const CheckContext context{"UTF-8", false, spreadsheetText};
    const Problems problems = problemsOf(phrase, rules, context);
    const Problem formula{.code = ProblemCode::FormulaStart, .character = flagged};
    // The expected Problem carries the flagged character, so this fails if the wrong character is
    // named.
    QCOMPARE(problems.contains(formula), !flagged.isEmpty());
    // A phrase gets at most one FormulaStart problem.
    QCOMPARE(std::count_if(problems.begin(), problems.end(),
                           [](const Problem &problem) { return problem.code == ProblemCode::FormulaStart; }),
             flagged.isEmpty() ? 0 : 1);
    // The quick verdict must agree with the full list of reasons for every row.
    QCOMPARE(PhraseChecker(rules, context).keeps(phrase), problems.isEmpty());
}

void TestPlatformRules::everyForbiddenCharacterOfGoogle()
{
    const PlatformRules google = PlatformRules::defaults(Platform::Google);
    // The defaults store Google's forbidden characters as one string, each character forbidden on
    // its own.
    const QString forbidden = "!@%^*()={};~`<>?\\|";
    QCOMPARE(google.forbidden, forbidden);
    for (QChar c : forbidden) {
        const Problems refused{{.code = ProblemCode::ForbiddenCharacter, .character = c}};
        // Each forbidden character between two Chinese words gives exactly one problem, naming
        // that character.
        QCOMPARE(problemsOf(QString(QString("手机") + c + "价格"), google, {}), refused);
    }
    // Comma, hyphen, hash and ampersand are not in Google's set.
    QVERIFY(problemsOf(QString("手机,价格-#&"), google, {}).isEmpty());
    // "!" is forbidden only by Google's defaults; Baidu's accept it.
    QVERIFY(problemsOf(QString("手机!"), PlatformRules::defaults(Platform::Baidu), {}).isEmpty());
}

void TestPlatformRules::rulesReadFromSettingsOrTheirDefaults()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("t.ini"), QSettings::IniFormat);
    // Keys are check/<platform name>/<field>.
    settings.setValue("check/baidu/maxLength", 30);
    // A value that is not a number falls back to the default: 5000 for Baidu's perAdgroup.
    settings.setValue("check/baidu/perAdgroup", "lots");
    // The negative maxWords is not taken; Google's rules read back equal to their defaults in
    // every field.
    settings.setValue("check/google/maxWords", -3);
    settings.setValue("check/360/forbidden", "#&");
    const PlatformRules baidu = platformRulesFrom(settings, Platform::Baidu);
    QCOMPARE(baidu.maxLength, 30);
    QCOMPARE(baidu.perAdgroup, 5000);
    // The length unit is not among the keys written, so it comes from the defaults: bytes for
    // Baidu.
    QCOMPARE(baidu.unit, LengthUnit::Bytes);
    QCOMPARE(platformRulesFrom(settings, Platform::Google), PlatformRules::defaults(Platform::Google));
    // So360 reads its keys under the name "360".
    QCOMPARE(platformRulesFrom(settings, Platform::So360).forbidden, QString("#&"));
    // Values past the limits, including one too large for an int, are clamped to kMaxLengthLimit,
    // kMaxWordsLimit and kMaxPerAdgroupLimit.
    settings.setValue("check/sogou/maxLength", "2147483647");
    settings.setValue("check/sogou/maxWords", "99999");
    settings.setValue("check/sogou/perAdgroup", "99999999999");
    // A list value reads back as its items joined by a comma.
    settings.setValue("check/sogou/forbidden", QStringList{"x", "y"}); // forbidden=x,y unquoted
    const PlatformRules sogou = platformRulesFrom(settings, Platform::Sogou);
    QCOMPARE(sogou.maxLength, kMaxLengthLimit);
    QCOMPARE(sogou.maxWords, kMaxWordsLimit);
    QCOMPARE(sogou.perAdgroup, kMaxPerAdgroupLimit);
    QCOMPARE(sogou.forbidden, QString("x,y"));

    PlatformRules shenma = PlatformRules::defaults(Platform::Shenma);
    shenma.maxLength = 60;
    shenma.forbidden = "!";
    // Writing Shenma's changed rules and reading them back gives an equal PlatformRules.
    writePlatformRules(settings, shenma);
    QCOMPARE(platformRulesFrom(settings, Platform::Shenma), shenma);
    // platformName and platformNamed must round-trip for every platform, None included.
    for (Platform platform : {Platform::None, Platform::Google, Platform::Microsoft, Platform::Baidu,
                              Platform::So360, Platform::Sogou, Platform::Shenma})
        QCOMPARE(platformNamed(platformName(platform)), platform);
    // A name no platform has gives no platform rather than a default.
    QCOMPARE(platformNamed(u"yahoo"), std::nullopt);
}

void TestPlatformRules::countMatchesEveryPhraseChecked_data()
{
    QTest::addColumn<int>("join");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("anyOrder");
    const int custom = int(JoinMode::Custom);
    // Every join runs twice, in fixed order and in any order, each row with its own fixed seed.
    for (bool anyOrder : {false, true}) {
        const char *order = anyOrder ? ", any order" : "";
        QTest::addRow("blank%s", order) << int(JoinMode::Blank) << QString() << 20261213 << anyOrder;
        QTest::addRow("none%s", order) << int(JoinMode::None) << QString() << 20261214 << anyOrder;
        QTest::addRow("custom%s", order) << custom << QString("-") << 20261219 << anyOrder;
        QTest::addRow("custom with blanks%s", order) << custom << QString(" + ") << 20261221 << anyOrder;
        QTest::addRow("custom with a word%s", order) << custom << QString("x") << 20261222 << anyOrder;
        QTest::addRow("smart%s", order) << int(JoinMode::Smart) << QString() << 20261215 << anyOrder;
        QTest::addRow("smart, another seed%s", order) << int(JoinMode::Smart) << QString() << 77 << anyOrder;
        QTest::addRow("smart spaced%s", order)
            << int(JoinMode::SmartSpaced) << QString() << 20261216 << anyOrder;
        QTest::addRow("smart spaced, another seed%s", order)
            << int(JoinMode::SmartSpaced) << QString() << 78 << anyOrder;
    }
}

// Random runs, each counted, brute-forced and run: all three equal.
void TestPlatformRules::countMatchesEveryPhraseChecked()
{
    QFETCH(int, join);
    QFETCH(QString, custom);
    QFETCH(int, seed);
    QFETCH(bool, anyOrder);
    QRandomGenerator random(seed);
    // 150 random runs per row, each checked three ways.
    for (int round = 0; round < 150; ++round) {
        QStringList keywords;
        // One to nine keywords; the main word is left empty one time in four.
        const int count = 1 + int(random.bounded(9));
        for (int i = 0; i < count; ++i)
            keywords.append(randomKeyword(random));
        const QString main = random.bounded(4) == 0 ? QString() : randomKeyword(random);
        const int k = 1 + int(random.bounded(4));
        const PlatformRules rules = smallRules(random);
        // The encoding is GBK or UTF-8, and the other two flags of the context are drawn at
        // random.
        const CheckContext context{random.bounded(2) ? QByteArray("GBK") : QByteArray("UTF-8"),
                                   bool(random.bounded(2)), bool(random.bounded(2))};
        // The braces build the run: main word, keywords, k, join, custom text, any order. No
        // deadline is given, so small inputs like these must get a count.
        const std::optional<ViolationCount> counted =
            countViolations({main, keywords, k, JoinMode(join), custom, anyOrder}, rules, context);
        QVERIFY(counted);
        const qint64 checked =
            bruteForceViolations(main, keywords, k, JoinMode(join), custom, rules, context, anyOrder);
        const QString what = QString("main \"%1\", keywords \"%2\", k %3, length %4, words %5")
                                 .arg(main, keywords.join("|"))
                                 .arg(k)
                                 .arg(rules.maxLength)
                                 .arg(rules.maxWords);
        // In any order, seams that vary with their neighbours leave a bound.
        const bool seamsVary = JoinMode(join) == JoinMode::Smart || JoinMode(join) == JoinMode::SmartSpaced
                               || (rules.maxWords > 0 && JoinMode(join) != JoinMode::Blank);
        // In any order, with more than one keyword and seams that vary, the count is only an upper
        // bound: it may be over but never under.
        if (anyOrder && k > 1 && seamsVary) {
            QVERIFY2(counted->count >= checked, qPrintable(what));
        } else {
            // Everywhere else the count must say it is exact and match the brute force.
            QVERIFY2(counted->exact, qPrintable(what));
            QVERIFY2(counted->count == checked,
                     qPrintable(what + QString(": %1 counted, %2 checked").arg(counted->count).arg(checked)));
        }
        // The run that skips must leave out exactly the phrases the brute force finds breaking a
        // rule.
        QCOMPARE(leftOutByTheRun(main, keywords, k, JoinMode(join), custom, rules, context, anyOrder),
                 checked);
    }
}

// The smart joins and word limits across other joins are counted exactly; only half a
// surrogate pair at a keyword's edge (it may join the next keyword's half into one character)
// leaves an upper bound.
void TestPlatformRules::countIsExactWhereJoinsVary()
{
    const QStringList keywords{"北京", "SEO", "优化", "iPhone 15", "报价"};
    PlatformRules google = PlatformRules::defaults(Platform::Google);
    // With 12 characters and 3 words, phrases of 手机 and up to four of these keywords cross both
    // limits.
    google.maxLength = 12;
    google.maxWords = 3;
    for (JoinMode join : {JoinMode::Smart, JoinMode::SmartSpaced, JoinMode::None, JoinMode::Blank}) {
        for (int k = 1; k <= 4; ++k) {
            const std::optional<ViolationCount> counted =
                countViolations({"手机", keywords, k, join}, google, {});
            QVERIFY(counted && counted->exact);
            QCOMPARE(counted->count, bruteForceViolations("手机", keywords, k, join, {}, google, {}));
        }
    }
    // The high surrogate ends the first keyword and the low surrogate starts the second, so a join
    // with nothing between them builds one emoji out of two halves.
    const QStringList halves{QString::fromUtf16(u"a\xD83D"),
                             QString::fromUtf16(u"\xDE00"
                                                u"b"),
                             "c"};
    // Two keywords under Smart may meet at those halves, so the count can only be a bound.
    const std::optional<ViolationCount> bound =
        countViolations({"", halves, 2, JoinMode::Smart}, PlatformRules::defaults(Platform::Baidu), {});
    QVERIFY(bound && !bound->exact);
}

// 10,000 keywords, scheme four, Baidu's 40 bytes: a program over the keywords, not over the
// 416,416,712,497,500 phrases.
void TestPlatformRules::countCostsLittleForTenThousandKeywords()
{
    // Each keyword is 关键词 followed by a number from 0 to 9999.
    QStringList keywords;
    for (int i = 0; i < 10'000; ++i)
        keywords.append(QString("关键词%1").arg(i));
    const std::optional<ViolationCount> counted =
        countViolations({"手机价格", keywords, 4}, PlatformRules::defaults(Platform::Baidu), {});
    QVERIFY(counted && counted->exact);
    // 手机价格 and four blanks take 12 bytes; four keywords of 10 or 11 bytes each (关键词 + 1
    // to 4 digits: 7 to 10 bytes) pass 40 unless their sum passes 28.
    QVERIFY(counted->count > 0 && counted->count < combinationCount(10'000, 4));
}

// The largest limits (and the largest an int holds) over ordinary keywords: the table is no
// wider than the longest phrase, so this neither allocates gigabytes nor takes minutes, and
// the limit only just reached by the two longest keywords is still counted exactly.
void TestPlatformRules::countIsNotSizedByLimitsNoPhraseReaches()
{
    // Each keyword is 关键词, a blank, then a number: 5 characters plus its digits.
    QStringList keywords;
    for (int i = 0; i < 1'000; ++i)
        keywords.append(QString("关键词 %1").arg(i));
    // Both limits are set to kMaxLengthLimit, and then to the largest int, at once.
    for (int limit : {kMaxLengthLimit, std::numeric_limits<int>::max()}) {
        PlatformRules google = PlatformRules::defaults(Platform::Google);
        google.maxLength = limit;
        google.maxWords = limit;
        const std::optional<ViolationCount> counted = countViolations({"手机", keywords, 4}, google, {});
        QVERIFY(counted && counted->exact);
        // No phrase reaches such limits, so nothing breaks a rule and the count is zero.
        QCOMPARE(counted->count, 0);
    }
    // 手机 and two blanks: 4 characters; 关键词 999 and 关键词 998 take 7 each: 18 in all.
    PlatformRules justBelow = PlatformRules::defaults(Platform::Microsoft);
    justBelow.maxLength = 17;
    // A two-digit number gives 6 characters, so 4 + 7 + 6 = 17 passes. Only pairs of two
    // three-digit numbers reach 18; there are 900 of those keywords.
    const std::optional<ViolationCount> counted = countViolations({"手机", keywords, 2}, justBelow, {});
    QVERIFY(counted && counted->exact);
    // Pairs of two three-digit numbers (关键词 100 .. 关键词 999) pass 17.
    QCOMPARE(counted->count, combinationCount(900, 2));
}

// Keywords thousands of characters long under both large limits would need a table beyond
// kMaxCountCells: no count, as with a deadline already passed. Short ones are counted.
void TestPlatformRules::countGivesUpOnlyWhereTheKeywordsAreLong()
{
    PlatformRules google = PlatformRules::defaults(Platform::Google);
    google.maxLength = kMaxLengthLimit;
    google.maxWords = kMaxWordsLimit;
    QStringList longKeywords;
    for (int i = 0; i < 8; ++i)
        longKeywords.append(QString("词%1 ").arg(i).repeated(1'000).trimmed());
    // The count and the run summary both give up and return nothing rather than a wrong count.
    QCOMPARE(countViolations({"手机", longKeywords, 4}, google, {}), std::nullopt);
    QCOMPARE(runCheckSummary({"手机", longKeywords, 4}, google, {}), std::nullopt);

    const QStringList keywords{"北京", "上海", "广州"};
    // A deadline already passed gives no count even for three short keywords; the next line shows
    // the same call succeeds with no deadline.
    QCOMPARE(countViolations({"手机", keywords, 2}, google, {}, QDeadlineTimer(0)), std::nullopt);
    QVERIFY(countViolations({"手机", keywords, 2}, google, {}));
}

// keeps() decides every phrase of a run as it is generated: it must say what the reasons
// say, for every kind of character, in every encoding and with match types or not.
void TestPlatformRules::quickVerdictAgreesWithTheReasons()
{
    // The pieces cover tab, control characters, DEL, quote, a match symbol, the euro sign, the
    // ideographic space, a lone surrogate, words, formula starts and a long Chinese run.
    static const QStringList pieces{"手机",
                                    "a",
                                    " ",
                                    "\t",
                                    "!",
                                    "😀",
                                    "\x01",
                                    "\x7f",
                                    "\"",
                                    "[",
                                    "€",
                                    "　",
                                    QString(QChar(0xd800)),
                                    "x y",
                                    "ü",
                                    "汉字汉字汉字",
                                    "=",
                                    "-",
                                    "@",
                                    "+"};
    QRandomGenerator random(1213);
    // The contexts mix encodings, match types on and off, and spreadsheet text in the last two.
    const QList<CheckContext> contexts{{"UTF-8", false},     {"GBK", true},          {"GB18030", false},
                                       {"ISO-8859-1", true}, {"UTF-8", false, true}, {"GBK", true, true}};
    for (int round = 0; round < 4000; ++round) {
        QString phrase;
        // Zero to five pieces, so the empty phrase is drawn too.
        const int count = int(random.bounded(6));
        for (int i = 0; i < count; ++i)
            phrase += pieces[int(random.bounded(pieces.size()))];
        // Platform values 1 to 6, with maxLength 0 to 11 and maxWords 0 to 3, so limits are often
        // crossed.
        PlatformRules rules = PlatformRules::defaults(Platform(1 + random.bounded(6)));
        rules.maxLength = int(random.bounded(12));
        rules.maxWords = int(random.bounded(4));
        const CheckContext &context = contexts[int(random.bounded(contexts.size()))];
        PhraseChecker checker(rules, context);
        const Problems problems = checker.problemsOf(phrase);
        QVERIFY2(
            checker.keeps(phrase) == problems.isEmpty(),
            qPrintable(
                QString("\"%1\" in %2: %3 problems").arg(phrase, context.encoding).arg(problems.size())));
    }
}

void TestPlatformRules::listCheckNumbersLinesAndListsTheFirstThousand()
{
    // Baidu's 40 bytes in GBK, checked one line at a time as a list.
    ListCheck check(PlatformRules::defaults(Platform::Baidu), {"GBK", false});
    for (int line = 1; line <= 3000; ++line)
        check.checkNext(line % 2 == 0 ? QString("手机%1").arg(line)
                                      : QString("手机价格北京上海广州深圳杭州南京成都重庆武汉%1").arg(line));
    check.checkNext(u"");
    check.checkNext(u"手机😀");
    QCOMPARE(check.lines(), 3002);
    QCOMPARE(check.violations(), 1502);
    // Only the first kListed violations are listed in full; the 1000th odd line is 1999.
    QCOMPARE(check.listed().size(), ListCheck::kListed);
    QCOMPARE(check.listed().first().line, 1);
    const Problems tooLong{{ProblemCode::TooManyBytes, 40, 45}};
    QCOMPARE(check.listed().first().problems, tooLong);
    QCOMPARE(check.listed().last().line, 1999);
    QCOMPARE(check.violatingLines().front(), 1);
    QCOMPARE(check.violatingLines()[1500], 3001);
    QCOMPARE(check.violatingLines().back(), 3002);
    const Problems outsideGbk{{.code = ProblemCode::Unencodable, .character = "😀", .encoding = "GBK"}};
    QCOMPARE(check.problemsOf(u"手机😀"), outsideGbk);
    const Problems blankAtEnds{{ProblemCode::BlankAtEnds}};
    // Under Baidu's rules "!" is allowed, so only the blank at the start is reported.
    QCOMPARE(check.problemsOf(u" 手机!"), blankAtEnds);
}

void TestPlatformRules::listWithoutLeavesOutJustThoseLines_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<QString>("kept");
    // Line numbers start at 1; a final line break is not kept in the result.
    QTest::newRow("none") << "1. a\n2. b\n" << QList<qint64>{} << "1. a\n2. b";
    QTest::newRow("first and last") << "1. a\n2. b\n3. c" << QList<qint64>{1, 3} << "2. b";
    QTest::newRow("middle") << "1. a\n2. b\n3. c\n" << QList<qint64>{2} << "1. a\n3. c";
    QTest::newRow("all") << "1. a\n2. b" << QList<qint64>{1, 2} << "";
    QTest::newRow("empty lines kept") << "a\n\nb" << QList<qint64>{3} << "a\n";
}

void TestPlatformRules::listWithoutLeavesOutJustThoseLines()
{
    QFETCH(QString, list);
    QFETCH(QList<qint64>, lines);
    QFETCH(QString, kept);
    QCOMPARE(listWithout(list, std::vector<qint64>(lines.begin(), lines.end())), kept);
}

// Skipping while generating: the list's numbers run on from the first without a gap, in
// pieces cut anywhere between phrases, and the first kept phrase may need a line break.
void TestPlatformRules::keptPhrasesAreNumberedWithoutGaps()
{
    // Eight bytes: 手机 壳, 手机 膜 and 手机 a! are 7 each and pass. The two longer phrases go past 8 and
    // are skipped.
    PlatformRules rules = PlatformRules::defaults(Platform::Baidu);
    rules.maxLength = 8;
    // Built with 7 and true, the output starts with a line break and numbers from 7. With 0 and
    // false further down, it has neither.
    KeptPhrases kept(rules, {}, 7, true);
    QString out;
    // Pieces may end anywhere between phrases; the numbers still run 7, 8, 9 across the three
    // calls.
    kept.appendKept(u"手机 壳\n手机 充电器很长", out);
    kept.appendKept(u"手机 膜", out);
    kept.appendKept(u"手机 a!\n手机 超长的一个词", out);
    QCOMPARE(out, "\n7. 手机 壳\n8. 手机 膜\n9. 手机 a!");
    QCOMPARE(kept.skipped(), 2);

    KeptPhrases unnumbered(rules, {}, 0, false);
    QString plain;
    unnumbered.appendKept(u"手机 充电器很长\n手机 壳", plain);
    QCOMPARE(plain, "手机 壳");
}

void TestPlatformRules::verdictsByPartsAgreeWithEveryPhraseChecked_data()
{
    QTest::addColumn<int>("join");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("anyOrder");
    for (bool anyOrder : {false, true}) {
        const char *order = anyOrder ? ", any order" : "";
        QTest::addRow("blank%s", order) << int(JoinMode::Blank) << QString() << anyOrder;
        QTest::addRow("none%s", order) << int(JoinMode::None) << QString() << anyOrder;
        QTest::addRow("custom%s", order) << int(JoinMode::Custom) << QString("-") << anyOrder;
        QTest::addRow("custom with blanks%s", order) << int(JoinMode::Custom) << QString(" + ") << anyOrder;
    }
}

// Random runs in the constant joins: where the parts can tell, their verdict on each phrase
// in turn is the check of its text.
void TestPlatformRules::verdictsByPartsAgreeWithEveryPhraseChecked()
{
    QFETCH(int, join);
    QFETCH(QString, custom);
    QFETCH(bool, anyOrder);
    // The seed depends on the join and the custom text's length, so each row draws different runs.
    QRandomGenerator random(1214 + join + custom.size());
    int told = 0;
    for (int round = 0; round < 150; ++round) {
        QStringList keywords;
        const int count = 1 + int(random.bounded(9));
        for (int i = 0; i < count; ++i)
            keywords.append(random.bounded(6) == 0 ? QString(" ") + randomKeyword(random)
                                                   : randomKeyword(random));
        const QString main = random.bounded(4) == 0 ? QString() : randomKeyword(random);
        // k is 1 to 4 but never more than the number of keywords.
        const int k = 1 + int(random.bounded(std::min(4, count)));
        const PlatformRules rules = smallRules(random);
        const CheckContext context{random.bounded(2) ? QByteArray("GBK") : QByteArray("UTF-8"),
                                   bool(random.bounded(2)), bool(random.bounded(2))};
        // RunVerdicts::of may decline. It then gives no verdicts and the run is skipped after the
        // check below.
        std::optional<RunVerdicts> verdicts =
            RunVerdicts::of({main, keywords, k, JoinMode(join), custom, anyOrder}, rules, context);
        if (!verdicts) {
            // Declining is allowed only where a word limit meets a join other than Blank, or in
            // any order with more than one keyword.
            QVERIFY((rules.maxWords > 0 && JoinMode(join) != JoinMode::Blank) || (anyOrder && k > 1));
            continue;
        }
        ++told;
        PhraseChecker checker(rules, context);
        const PhraseGenerator::Style style{
            .numbered = false, .join = JoinMode(join), .custom = custom, .anyOrder = anyOrder};
        const QString text = PhraseGenerator(main, keywords, k, 1, style).buildAll();
        // nextKeeps hands out one verdict per call, in the order the generator builds phrases, so
        // both walk the run in step.
        for (QStringView phrase : QStringView(text).split(u'\n'))
            QVERIFY2(verdicts->nextKeeps() == checker.keeps(phrase),
                     qPrintable(QString("\"%1\", length %2, words %3")
                                    .arg(phrase)
                                    .arg(rules.maxLength)
                                    .arg(rules.maxWords)));
    }
    // In any order only scheme one has verdicts by parts.
    QVERIFY(told > (anyOrder ? 20 : 50));
}

void TestPlatformRules::streamedRunSkipsInAnyPieces_data()
{
    QTest::addColumn<int>("join");
    QTest::addColumn<int>("eol");
    QTest::addColumn<int>("format");
    // The rows take the three paths named: verdicts by parts, checking each phrase's text, and the
    // csv writer.
    QTest::newRow("blank, CR LF: by parts")
        << int(JoinMode::Blank) << int(LineEnd::CrLf) << int(ExportFormat::Txt);
    QTest::newRow("none, LF: by parts") << int(JoinMode::None) << int(LineEnd::Lf) << int(ExportFormat::Txt);
    QTest::newRow("smart: by text") << int(JoinMode::Smart) << int(LineEnd::CrLf) << int(ExportFormat::Txt);
    QTest::newRow("csv: the writer") << int(JoinMode::Blank) << int(LineEnd::CrLf) << int(ExportFormat::Csv);
}

// A streamed run that skips, taken in pieces of a few dozen characters cut anywhere: the file
// holds exactly the phrases whose check finds nothing, as the export writes them.
void TestPlatformRules::streamedRunSkipsInAnyPieces()
{
    QFETCH(int, join);
    QFETCH(int, eol);
    QFETCH(int, format);
    QRandomGenerator random(77);
    QStringList keywords;
    for (int i = 0; i < 14; ++i)
        keywords.append(randomKeyword(random));
    // 14 keywords taken 3 at a time give 364 phrases.
    const RunPhrases run{"手机", keywords, 3, JoinMode(join), {}};
    PlatformRules rules = PlatformRules::defaults(Platform::Baidu);
    rules.maxLength = 24;
    // The check uses GBK, so phrases with characters outside GBK are skipped even though the file
    // is written in UTF-8.
    const CheckContext context{"GBK", false};
    ExportProfile profile;
    profile.format = ExportFormat(format);
    profile.encoding = TextEncoding::Utf8;
    profile.eol = LineEnd(eol);
    QTemporaryDir dir;
    const QString path = dir.filePath("run.txt");
    // SkipRules hands the writer the same rules and context the expected list below uses.
    const std::unique_ptr<RunWriter> sink = makeRunWriter(run, profile, path, SkipRules{rules, context});
    QVERIFY(sink->open());
    // Each call takes 1 to 60 phrases, so pieces end at random places until the whole run is
    // written.
    while (sink->produced() < sink->total())
        QVERIFY(sink->takeNext(1 + random.bounded(60)));
    QVERIFY(sink->finish());

    const PhraseGenerator::Style style{.numbered = false, .join = JoinMode(join)};
    const QString text = PhraseGenerator("手机", keywords, 3, 1, style).buildAll();
    QStringList kept;
    for (QStringView phrase : QStringView(text).split(u'\n')) {
        if (problemsOf(phrase, rules, context).isEmpty())
            kept.append(phrase.toString());
    }
    // The seeded run must keep more than 20 phrases and skip more than 20, so both paths are
    // exercised.
    QVERIFY2(kept.size() > 20 && kept.size() < 344, qPrintable(QString::number(kept.size())));
    // Every phrase is either kept or skipped: 364 in all.
    QCOMPARE(sink->skipped(), 364 - kept.size());
    const QString lineEnd = LineEnd(eol) == LineEnd::CrLf ? "\r\n" : "\n";
    // Only csv output starts with a header line.
    const QString header = ExportFormat(format) == ExportFormat::Csv ? "关键词" + lineEnd : QString();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark, if the writer adds one, is removed before comparing.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Each kept phrase is followed by a line end, the last one included.
    QCOMPARE(QString::fromUtf8(bytes), header + kept.join(lineEnd) + lineEnd);
}

// The tests run without a GUI application, as nothing here needs widgets.
QTEST_GUILESS_MAIN(TestPlatformRules)
#include "tst_PlatformRules.moc"

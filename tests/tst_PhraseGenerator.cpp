/*
 * Tests the phrase generator against a brute-force oracle and hand-written tables. Each phrase is
 * the main keyword followed by k keywords. The keywords are picked in position order, or, when
 * anyOrder is set, each chosen set is given in every ordering. Lines carry running numbers from a
 * given first number unless the style turns numbering off. The tests check that total, totalLength
 * and buildAll agree, and that appendTo chunks joined together equal the whole run while
 * produced() keeps step. Counts saturate at the largest qint64, and runs whose count, numbers or
 * text would pass it report no length and yield nothing.
 */
#include "PhraseOracle.h"
#include "core/PhraseGenerator.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace tarvique;
using testsupport::bruteForcePhrases;
using testsupport::numberedLines;

namespace {

// Computes k! as a double, used to check any-order totals as k! C(m, k); k = 3 gives 1·2·3 = 6,
// and k of 0 or 1 leaves the loop unrun and gives 1.
double orderings(int k)
{
    double result = 1;
    for (int i = 2; i <= k; ++i)
        result *= i;
    return result;
}

// Builds C(m, k) one factor at a time, so after step i the product is C(m, i+1); for m = 5, k = 2
// it goes 1·5/1 = 5, then 5·4/2 = 10.
double binomial(int m, int k)
{
    double result = 1;
    for (int i = 0; i < k; ++i)
        result = result * (m - i) / (i + 1);
    // Returns 0 whenever m < k, matching a run with too few keywords to fill a phrase.
    return m < k ? 0 : result;
}

// Gives 1 to 5 characters, since the upper bound is excluded, mixing Latin letters, space, period,
// Chinese characters and tab, so keywords can hold separators and non-ASCII text.
QString randomKeyword(QRandomGenerator &random)
{
    static const QString alphabet = QStringLiteral("abcxyz .价格品牌手机\t");
    QString keyword;
    const int length = random.bounded(1, 6);
    for (int i = 0; i < length; ++i)
        keyword += alphabet[random.bounded(int(alphabet.size()))];
    return keyword;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name reads with QFETCH.
class TestPhraseGenerator : public QObject
{
    Q_OBJECT

private slots:
    void buildsNumberedPhrasesInPositionOrder_data();
    void buildsNumberedPhrasesInPositionOrder();
    void matchesBruteForceOnRandomInputs();
    void anyOrderTakesEverySetInEveryOrder_data();
    void anyOrderTakesEverySetInEveryOrder();
    void anyOrderMatchesBruteForceOnRandomInputs();
    void chunksJoinToTheWholeRun();
    void unnumberedStyleWritesBarePhrases();
    void countsSaturateInsteadOfOverflowing_data();
    void countsSaturateInsteadOfOverflowing();
    void runsBeyondAQint64AreNeverGenerated_data();
    void runsBeyondAQint64AreNeverGenerated();
    void numbersNearTheEndOfAQint64AreCountedExactly();
    void chunksHoldWholeLinesWithinTheirCharacters();
};

// The rows show combinations in position order; with k = 2 over x, y, z that is xy, xz, yz.
void TestPhraseGenerator::buildsNumberedPhrasesInPositionOrder_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<int>("k");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<QString>("text");

    const QStringList xyz{"x", "y", "z"};
    QTest::newRow("scheme one") << "a" << xyz << 1 << 1LL << "1. a x\n2. a y\n3. a z";
    QTest::newRow("scheme two") << "a" << xyz << 2 << 1LL << "1. a x y\n2. a x z\n3. a y z";
    QTest::newRow("scheme three") << "a" << QStringList{"w", "x", "y", "z"} << 3 << 1LL
                                  << "1. a w x y\n2. a w x z\n3. a w y z\n4. a x y z";
    QTest::newRow("scheme four") << "a" << QStringList{"v", "w", "x", "y", "z"} << 4 << 1LL
                                 << "1. a v w x y\n2. a v w x z\n3. a v w y z\n4. a v x y z\n5. a w x y z";
    // With k larger than the keyword count there is no phrase, so the text is empty and its length
    // is 0.
    QTest::newRow("too few keywords") << "a" << xyz << 4 << 1LL << "";
    QTest::newRow("no keywords") << "a" << QStringList{} << 1 << 1LL << "";
    // An empty main keyword still keeps both spaces, giving "1.  x".
    QTest::newRow("empty main keyword") << "" << QStringList{"x"} << 1 << 1LL << "1.  x";
    QTest::newRow("duplicates kept") << "a" << QStringList{"x", "x"} << 2 << 1LL << "1. a x x";
    // The numbers grow from one digit to two here, so totalLength must count the wider lines.
    QTest::newRow("numbers continue across a decade") << "a" << xyz << 1 << 9LL << "9. a x\n10. a y\n11. a z";
    QTest::newRow("chinese") << QString("手机") << QStringList{"价格", "品牌"} << 1 << 99LL
                             << QString("99. 手机 价格\n100. 手机 品牌");
}

void TestPhraseGenerator::buildsNumberedPhrasesInPositionOrder()
{
    QFETCH(QString, main);
    QFETCH(QStringList, keywords);
    QFETCH(int, k);
    QFETCH(qint64, first);
    QFETCH(QString, text);
    PhraseGenerator generator(main, keywords, k, first);
    // The length is checked before buildAll runs.
    QCOMPARE(generator.totalLength(), std::optional<qint64>(text.size()));
    QCOMPARE(generator.buildAll(), text);
    QVERIFY(generator.atEnd());
}

void TestPhraseGenerator::matchesBruteForceOnRandomInputs()
{
    // A fixed seed makes every round repeat identically between runs.
    QRandomGenerator random(20141207);
    for (int round = 0; round < 400; ++round) {
        // m runs from 0 to 12, so empty lists and m < k both occur.
        const int m = random.bounded(0, 13);
        const int k = random.bounded(1, 5);
        QStringList keywords;
        for (int i = 0; i < m; ++i)
            keywords.append(randomKeyword(random));
        const QString main = random.bounded(4) == 0 ? QString() : randomKeyword(random);
        // One round in four starts numbering as high as 99,999, giving multi-digit numbers.
        const qint64 first = random.bounded(4) == 0 ? random.bounded(1, 100000) : 1;

        PhraseGenerator generator(main, keywords, k, first);
        const QString expected = numberedLines(bruteForcePhrases(main, keywords, k), first, "\n");
        // With m ≤ 12 and k ≤ 4 the counts are small integers, so comparing as doubles is exact.
        QCOMPARE(double(generator.total()), binomial(m, k));
        QCOMPARE(generator.totalLength(), std::optional<qint64>(expected.size()));
        QCOMPARE(generator.buildAll(), expected);
    }
}

void TestPhraseGenerator::anyOrderTakesEverySetInEveryOrder_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("text");

    const QStringList xyz{"x", "y", "z"};
    QTest::newRow("scheme one as ever") << xyz << 1 << "1. a x\n2. a y\n3. a z";
    // Each set, taken in position order, yields all of its orderings before the next set begins:
    // xy, yx, then xz, zx.
    QTest::newRow("scheme two") << xyz << 2 << "1. a x y\n2. a y x\n3. a x z\n4. a z x\n5. a y z\n6. a z y";
    QTest::newRow("scheme three") << xyz << 3
                                  << "1. a x y z\n2. a x z y\n3. a y x z\n4. a y z x\n5. a z x y\n6. a z y x";
    // Equal strings count as separate positions, so the set of the two x's gives "a x x" twice.
    QTest::newRow("a keyword twice is two keywords")
        << QStringList{"x", "x", "y"} << 2 << "1. a x x\n2. a x x\n3. a x y\n4. a y x\n5. a x y\n6. a y x";
    QTest::newRow("too few keywords") << xyz << 4 << "";
}

void TestPhraseGenerator::anyOrderTakesEverySetInEveryOrder()
{
    QFETCH(QStringList, keywords);
    QFETCH(int, k);
    QFETCH(QString, text);
    PhraseGenerator generator("a", keywords, k, 1, {.anyOrder = true});
    // The expected count is the number of lines, which is one more than the newlines, or 0 for
    // empty text.
    QCOMPARE(generator.total(), text.isEmpty() ? 0 : text.count(u'\n') + 1);
    QCOMPARE(generator.totalLength(), std::optional<qint64>(text.size()));
    QCOMPARE(generator.buildAll(), text);
}

// Keywords drawn from a few letters repeat often; the count is k! C(m, k) whatever they hold,
// and the run comes whole or in chunks of any size.
void TestPhraseGenerator::anyOrderMatchesBruteForceOnRandomInputs()
{
    QRandomGenerator random(20261214);
    for (int round = 0; round < 300; ++round) {
        const int m = random.bounded(0, 9);
        const int k = random.bounded(1, 5);
        // Half the rounds use only "a" or "b" as keywords, so phrases repeat often.
        const bool fewLetters = random.bounded(2) == 0;
        QStringList keywords;
        for (int i = 0; i < m; ++i)
            keywords.append(fewLetters ? QString(QChar(u'a' + random.bounded(2))) : randomKeyword(random));
        const QString main = random.bounded(4) == 0 ? QString() : randomKeyword(random);
        const qint64 first = random.bounded(4) == 0 ? random.bounded(1, 100000) : 1;
        const bool numbered = random.bounded(2) == 0;
        const PhraseGenerator::Style style{.numbered = numbered, .anyOrder = true};

        const QStringList phrases = bruteForcePhrases(main, keywords, k, true);
        const QString expected = numbered ? numberedLines(phrases, first, "\n") : phrases.join(u'\n');
        PhraseGenerator whole(main, keywords, k, first, style);
        QCOMPARE(double(whole.total()), binomial(m, k) * orderings(k));
        // The free function schemePhraseCount must agree with the generator's own total.
        QCOMPARE(whole.total(), schemePhraseCount(m, k, true));
        QCOMPARE(whole.totalLength(), std::optional<qint64>(expected.size()));
        QCOMPARE(whole.buildAll(), expected);

        // A second generator on the same inputs is drained in chunks of 1 to 29 lines and 1 to 59
        // characters.
        PhraseGenerator chunked(main, keywords, k, first, style);
        QString pieces;
        while (!chunked.atEnd())
            QVERIFY(chunked.appendTo(pieces, random.bounded(1, 30), random.bounded(1, 60)) > 0);
        QCOMPARE(pieces, expected);
    }
}

// Numbering starts at 95, so with k = 1 the eleven lines run 95 to 105 and cross into three digits
// mid-run.
void TestPhraseGenerator::chunksJoinToTheWholeRun()
{
    QRandomGenerator random(7);
    QStringList keywords;
    for (int i = 0; i < 11; ++i)
        keywords.append(randomKeyword(random));
    for (int k = 1; k <= 4; ++k) {
        const QString whole = PhraseGenerator("m", keywords, k, 95).buildAll();
        PhraseGenerator generator("m", keywords, k, 95);
        QString chunked;
        qint64 written = 0;
        while (!generator.atEnd()) {
            const qint64 lines = generator.appendTo(chunked, random.bounded(1, 40));
            QVERIFY(lines > 0);
            written += lines;
            // produced() must equal the sum of lines returned by appendTo so far.
            QCOMPARE(generator.produced(), written);
        }
        QCOMPARE(written, generator.total());
        QCOMPARE(chunked, whole);
        // Once at the end, appendTo writes nothing and returns 0.
        QCOMPARE(generator.appendTo(chunked, 10), 0);
    }
}

void TestPhraseGenerator::unnumberedStyleWritesBarePhrases()
{
    const QStringList keywords{"x", "价格", "z", "w"};
    // With numbering off and a CRLF separator, lines are the bare phrases joined by CRLF, with
    // none after the last.
    PhraseGenerator generator("a", keywords, 3, 1, {.numbered = false, .separator = QStringLiteral("\r\n")});
    const QString expected = bruteForcePhrases("a", keywords, 3).join(QStringLiteral("\r\n"));
    QCOMPARE(generator.totalLength(), std::optional<qint64>(expected.size()));
    QCOMPARE(generator.buildAll(), expected);
}

void TestPhraseGenerator::countsSaturateInsteadOfOverflowing_data()
{
    QTest::addColumn<qint64>("m");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("anyOrder");
    QTest::addColumn<qint64>("count");
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    // C(40, 4) = 40·39·38·37 / 24 = 91,390.
    QTest::newRow("40 choose 4") << 40LL << 4 << false << 91390LL;
    QTest::newRow("100 choose 4") << 100LL << 4 << false << 3921225LL;
    QTest::newRow("200 choose 4") << 200LL << 4 << false << 64684950LL;
    QTest::newRow("3 choose 4") << 3LL << 4 << false << 0LL;
    QTest::newRow("million choose 2") << 1000000LL << 2 << false << 499999500000LL;
    // C(2^40, 4) is near 2^160 / 24, far past a qint64, so the count stops at the largest value.
    QTest::newRow("huge saturates") << (1LL << 40) << 4 << false << kLargest;
    // Any order multiplies by 4! = 24.
    QTest::newRow("40 choose 4 in any order") << 40LL << 4 << true << 91390LL * 24;
    QTest::newRow("million choose 2 in any order") << 1000000LL << 2 << true << 999999000000LL;
    // A single keyword has one ordering, so any order leaves the count unchanged.
    QTest::newRow("one keyword has one order") << 7LL << 1 << true << 7LL;
    QTest::newRow("3 choose 4 in any order") << 3LL << 4 << true << 0LL;
    // C(100,000, 4) fits a qint64; 24 times it does not.
    QTest::newRow("the orders pass a qint64") << 100000LL << 4 << true << kLargest;
    QTest::newRow("huge in any order saturates") << (1LL << 40) << 4 << true << kLargest;
}

void TestPhraseGenerator::countsSaturateInsteadOfOverflowing()
{
    QFETCH(qint64, m);
    QFETCH(int, k);
    QFETCH(bool, anyOrder);
    QFETCH(qint64, count);
    QCOMPARE(schemePhraseCount(m, k, anyOrder), count);
    // combinationCount holds only C(m, k), so it is checked on the ordered rows alone.
    if (!anyOrder)
        QCOMPARE(combinationCount(m, k), count);
}

// Counts and lengths from input are checked: a run whose count, numbers or length pass a
// qint64 has no length and generates nothing, at once, instead of looping or wrapping.
void TestPhraseGenerator::runsBeyondAQint64AreNeverGenerated_data()
{
    QTest::addColumn<int>("keywordCount");
    QTest::addColumn<int>("k");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<bool>("anyOrder");
    // approximateLines is the rough count that approximateSchemePhraseCount must match to within
    // 0.1%.
    QTest::addColumn<double>("approximateLines");
    // C(200,000, 4) is near 1.6e21 / 24 ≈ 6.7e19, past the largest qint64 of about 9.2e18.
    QTest::newRow("200,000 keywords, scheme four") << 200'000 << 4 << 1LL << false << 6.6666e19;
    // About 5.4e17 lines fit a qint64, but at many characters per line their total text does not.
    QTest::newRow("60,000 keywords, scheme four: the count fits, the text does not")
        << 60'000 << 4 << 1LL << false << 5.3994e17;
    // Three lines from max − 1 would need numbers up to max + 1.
    QTest::newRow("numbers pass the largest qint64")
        << 3 << 1 << std::numeric_limits<qint64>::max() - 1 << false << 3.0;
    // About 8.1e13 lines start only 1e13 below the largest qint64, so the numbers run past it.
    QTest::newRow("3,000 keywords, scheme four in any order: the numbers pass the largest qint64")
        << 3'000 << 4 << std::numeric_limits<qint64>::max() - 10'000'000'000'000LL << true << 8.0838e13;
    // C(100,000, 4) · 24 ≈ 1e20, past a qint64.
    QTest::newRow("100,000 keywords, scheme four in any order: the count passes a qint64")
        << 100'000 << 4 << 1LL << true << 9.9994e19;
}

void TestPhraseGenerator::runsBeyondAQint64AreNeverGenerated()
{
    QFETCH(int, keywordCount);
    QFETCH(int, k);
    QFETCH(qint64, first);
    QFETCH(bool, anyOrder);
    QFETCH(double, approximateLines);
    QStringList keywords;
    // Each keyword is distinct, with its index appended.
    for (int i = 0; i < keywordCount; ++i)
        keywords.append(QStringLiteral("关键词%1").arg(i));
    PhraseGenerator generator("手机", keywords, k, first, {.anyOrder = anyOrder});
    // No length is reported for a run that cannot fit a qint64.
    QCOMPARE(generator.totalLength(), std::nullopt);
    QString out;
    QCOMPARE(generator.appendTo(out, 10), 0);
    QVERIFY(out.isEmpty());
    QCOMPARE(generator.buildAll(), QString());
    // Compares the estimate with the row's figure by relative error.
    QVERIFY(qAbs(approximateSchemePhraseCount(keywordCount, k, anyOrder) / approximateLines - 1) < 1e-3);
}

// 19-digit numbers: the digit count of the numbering stops at the largest qint64.
void TestPhraseGenerator::numbersNearTheEndOfAQint64AreCountedExactly()
{
    // Numbers run from 10^18 − 2 through 10^18 − 1, both 18 digits, to 10^18, which has 19, so the
    // width changes mid-run.
    const qint64 intoNineteenDigits = 1'000'000'000'000'000'000LL - 2;
    // Three lines from max − 2 end exactly at the largest qint64.
    const qint64 endingAtTheLargest = std::numeric_limits<qint64>::max() - 2;
    for (qint64 start : {intoNineteenDigits, endingAtTheLargest}) {
        const QStringList keywords{"x", "y", "z"};
        PhraseGenerator generator("a", keywords, 1, start);
        const QString expected =
            testsupport::numberedLines(testsupport::bruteForcePhrases("a", keywords, 1), start, "\n");
        QCOMPARE(generator.totalLength(), std::optional<qint64>(expected.size()));
        QCOMPARE(generator.buildAll(), expected);
    }
}

// A chunk holds whole lines and no more characters than asked, unless its one line is
// longer; its memory is what it holds, not lines times the longest line.
void TestPhraseGenerator::chunksHoldWholeLinesWithinTheirCharacters()
{
    QStringList keywords;
    for (int i = 0; i < 50; ++i)
        keywords.append(i == 7 ? QString(100'000, u'长') : QStringLiteral("k%1").arg(i));
    const QString whole = PhraseGenerator("m", keywords, 2).buildAll();
    PhraseGenerator generator("m", keywords, 2);
    QString joined;
    while (!generator.atEnd()) {
        QString chunk;
        // The line cap of a million is never the limit here; the 4096-character budget ends each
        // chunk.
        const qint64 lines = generator.appendTo(chunk, 1'000'000, 4096);
        QVERIFY(lines > 0);
        // One character beyond the budget is allowed, or a chunk holding just one oversize line.
        QVERIFY2(chunk.size() <= 4096 + 1 || lines == 1, qPrintable(QString::number(chunk.size())));
        // Capacity must stay under 4 Mi characters, which reserving the line cap times the longest
        // line would exceed.
        QVERIFY2(chunk.capacity() < 4 * 1024 * 1024, "reserved for what the chunk holds");
        joined += chunk;
    }
    QCOMPARE(joined, whole);
}

// Runs the test slots without creating a Qt application object.
QTEST_APPLESS_MAIN(TestPhraseGenerator)
#include "tst_PhraseGenerator.moc"

#include "core/PhraseGenerator.h"
#include "core/PlatformRules.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvique;

namespace {

// Every phrase of a run as the export writes it, checked one by one: the count the
// counting program must match.
qint64 bruteForceViolations(const QString &main, const QStringList &keywords, int k, JoinMode join,
                            const QString &custom, const PlatformRules &rules, const CheckContext &context)
{
    const PhraseGenerator::Style style{.numbered = false, .separator = "\n", .join = join, .custom = custom};
    PhraseGenerator phrases(main, keywords, k, 1, style);
    if (phrases.total() == 0)
        return 0;
    qint64 count = 0;
    const QString text = phrases.buildAll();
    for (QStringView phrase : QStringView(text).split(u'\n'))
        count += problemsOf(phrase, rules, context).isEmpty() ? 0 : 1;
    return count;
}

// A random keyword from pieces that matter to the rules: Chinese and Latin of various
// widths, words, blanks at either end, a forbidden character, one outside GBK.
QString randomKeyword(QRandomGenerator &random)
{
    static const QStringList pieces{"手机", "价格", "a", "seo", "iPhone 15", " ", "北京", "!", "😀", "x y z", "12"};
    QString keyword;
    const int count = 1 + int(random.bounded(3));
    for (int i = 0; i < count; ++i)
        keyword += pieces[int(random.bounded(pieces.size()))];
    return keyword.trimmed().isEmpty() ? QStringLiteral("词") : keyword;
}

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
    void reasonsAtTheBoundaries_data();
    void reasonsAtTheBoundaries();
    void everyForbiddenCharacterOfGoogle();
    void rulesReadFromSettingsOrTheirDefaults();
    void countMatchesEveryPhraseChecked_data();
    void countMatchesEveryPhraseChecked();
    void countIsAnUpperBoundWhereJoinsVary();
    void countCostsLittleForTenThousandKeywords();
};

void TestPlatformRules::reasonsAtTheBoundaries_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("matchTypes");
    QTest::addColumn<QStringList>("problems");
    const int google = int(Platform::Google);
    const int baidu = int(Platform::Baidu);
    const int microsoft = int(Platform::Microsoft);
    const QByteArray utf8("UTF-8");
    QTest::newRow("google 79 characters") << google << QString(79, u'好') << utf8 << false << QStringList{};
    QTest::newRow("google 80 characters") << google << QString(80, u'好') << utf8 << false << QStringList{};
    QTest::newRow("google 81 characters") << google << QString(81, u'好') << utf8 << false
                                          << QStringList{"超过 80 个字符（当前 81）"};
    QTest::newRow("google counts code points") << google << QString(QString(40, u'a') + QString("😀").repeated(40)) << utf8
                                               << false << QStringList{};
    QTest::newRow("google 10 words") << google << QString("a b c d e f g h i j") << utf8 << false << QStringList{};
    QTest::newRow("google 11 words") << google << QString("a b c d e f g h i j k") << utf8 << false
                                     << QStringList{"超过 10 个词（当前 11）"};
    QTest::newRow("baidu 网站推广 is 8 bytes") << baidu << QString("网站推广") << utf8 << false << QStringList{};
    QTest::newRow("baidu 39 bytes") << baidu << QString(19, u'汉') + "a" << utf8 << false << QStringList{};
    QTest::newRow("baidu 40 bytes") << baidu << QString(19, u'汉') + "ab" << utf8 << false << QStringList{};
    QTest::newRow("baidu 41 bytes") << baidu << QString(19, u'汉') + "abc" << utf8 << false
                                    << QStringList{"超过 40 字节（汉字计 2，当前 41）"};
    QTest::newRow("baidu 网站推广。 x4 is 40 bytes") << baidu << QString("网站推广。").repeated(4) << utf8 << false
                                                     << QStringList{};
    QTest::newRow("microsoft 101 characters") << microsoft << QString(101, u'x') << utf8 << false
                                              << QStringList{"超过 100 个字符（当前 101）"};
    QTest::newRow("empty") << baidu << QString() << utf8 << false << QStringList{"为空"};
    QTest::newRow("blank at the end") << microsoft << QString("手机 ") << utf8 << false << QStringList{"首尾有空格"};
    QTest::newRow("ideographic blank at the start") << microsoft << QString("\u3000手机") << utf8 << false
                                                    << QStringList{"首尾有空格"};
    QTest::newRow("control character") << microsoft << QString("手\x01机") << utf8 << false << QStringList{"含控制字符"};
    QTest::newRow("outside GBK") << microsoft << QString("手机😀") << QByteArray("GBK") << false
                                 << QStringList{"含 GBK 无法表示的字符“😀”"};
    QTest::newRow("GB18030 holds it") << microsoft << QString("手机😀") << QByteArray("GB18030") << false << QStringList{};
    QTest::newRow("match symbol with match types") << microsoft << QString("手机[新]") << utf8 << true
                                                   << QStringList{"含匹配符号“[”"};
    QTest::newRow("match symbol without them") << microsoft << QString("手机[新]") << utf8 << false << QStringList{};
    QTest::newRow("several at once") << google << QString(" 手机!") + QString(80, u'x') << utf8 << false
                                     << QStringList{"首尾有空格", "超过 80 个字符（当前 84）", "含不允许的字符“!”"};
}

void TestPlatformRules::reasonsAtTheBoundaries()
{
    QFETCH(int, platform);
    QFETCH(QString, phrase);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, matchTypes);
    QFETCH(QStringList, problems);
    const PlatformRules rules = PlatformRules::defaults(Platform(platform));
    QCOMPARE(problemsOf(phrase, rules, {encoding, matchTypes}), problems);
}

void TestPlatformRules::everyForbiddenCharacterOfGoogle()
{
    const PlatformRules google = PlatformRules::defaults(Platform::Google);
    const QString forbidden = "!@%^*()={};~`<>?\\|";
    QCOMPARE(google.forbidden, forbidden);
    for (QChar c : forbidden)
        QCOMPARE(problemsOf(QString(QString("手机") + c + "价格"), google, {}), QStringList{QString("含不允许的字符“%1”").arg(c)});
    QVERIFY(problemsOf(QString("手机,价格-#&"), google, {}).isEmpty());
    QVERIFY(problemsOf(QString("手机!"), PlatformRules::defaults(Platform::Baidu), {}).isEmpty());
}

void TestPlatformRules::rulesReadFromSettingsOrTheirDefaults()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("t.ini"), QSettings::IniFormat);
    settings.setValue("check/baidu/maxLength", 30);
    settings.setValue("check/baidu/perAdgroup", "lots");
    settings.setValue("check/google/maxWords", -3);
    settings.setValue("check/360/forbidden", "#&");
    const PlatformRules baidu = platformRulesFrom(settings, Platform::Baidu);
    QCOMPARE(baidu.maxLength, 30);
    QCOMPARE(baidu.perAdgroup, 5000);
    QCOMPARE(baidu.unit, LengthUnit::Bytes);
    QCOMPARE(platformRulesFrom(settings, Platform::Google), PlatformRules::defaults(Platform::Google));
    QCOMPARE(platformRulesFrom(settings, Platform::So360).forbidden, QString("#&"));

    PlatformRules shenma = PlatformRules::defaults(Platform::Shenma);
    shenma.maxLength = 60;
    shenma.forbidden = "!";
    writePlatformRules(settings, shenma);
    QCOMPARE(platformRulesFrom(settings, Platform::Shenma), shenma);
    for (Platform platform : {Platform::None, Platform::Google, Platform::Microsoft, Platform::Baidu,
                              Platform::So360, Platform::Sogou, Platform::Shenma})
        QCOMPARE(platformNamed(platformName(platform)), platform);
    QCOMPARE(platformNamed(u"yahoo"), std::nullopt);
}

void TestPlatformRules::countMatchesEveryPhraseChecked_data()
{
    QTest::addColumn<int>("join");
    QTest::addColumn<QString>("custom");
    QTest::newRow("blank") << int(JoinMode::Blank) << QString();
    QTest::newRow("none") << int(JoinMode::None) << QString();
    QTest::newRow("custom") << int(JoinMode::Custom) << QString("-");
    QTest::newRow("custom with blanks") << int(JoinMode::Custom) << QString(" + ");
}

// Random runs, each counted and brute-forced: equal wherever the count says it is exact.
void TestPlatformRules::countMatchesEveryPhraseChecked()
{
    QFETCH(int, join);
    QFETCH(QString, custom);
    QRandomGenerator random(20261213 + join + custom.size());
    int exactRuns = 0;
    for (int round = 0; round < 150; ++round) {
        QStringList keywords;
        const int count = 1 + int(random.bounded(9));
        for (int i = 0; i < count; ++i)
            keywords.append(randomKeyword(random));
        const QString main = random.bounded(4) == 0 ? QString() : randomKeyword(random);
        const int k = 1 + int(random.bounded(4));
        const PlatformRules rules = smallRules(random);
        const CheckContext context{random.bounded(2) ? QByteArray("GBK") : QByteArray("UTF-8"), bool(random.bounded(2))};
        const std::optional<ViolationCount> counted = countViolations(main, keywords, k, JoinMode(join), custom, rules, context);
        QVERIFY(counted);
        const qint64 checked = bruteForceViolations(main, keywords, k, JoinMode(join), custom, rules, context);
        const QString what = QString("main \"%1\", keywords \"%2\", k %3, length %4, words %5")
                                 .arg(main, keywords.join("|")).arg(k).arg(rules.maxLength).arg(rules.maxWords);
        if (counted->exact) {
            ++exactRuns;
            QVERIFY2(counted->count == checked, qPrintable(what + QString(": %1 counted, %2 checked").arg(counted->count).arg(checked)));
        } else {
            QVERIFY2(counted->count >= checked, qPrintable(what));
        }
    }
    QVERIFY(exactRuns > 50);
}

// The smart joins and word limits across other joins: never fewer than really break them.
void TestPlatformRules::countIsAnUpperBoundWhereJoinsVary()
{
    const QStringList keywords{"北京", "SEO", "优化", "iPhone 15", "报价"};
    PlatformRules google = PlatformRules::defaults(Platform::Google);
    google.maxLength = 12;
    google.maxWords = 3;
    for (JoinMode join : {JoinMode::Smart, JoinMode::SmartSpaced, JoinMode::None}) {
        for (int k = 1; k <= 4; ++k) {
            const std::optional<ViolationCount> counted = countViolations("手机", keywords, k, join, {}, google, {});
            QVERIFY(counted && !counted->exact);
            QVERIFY(counted->count >= bruteForceViolations("手机", keywords, k, join, {}, google, {}));
        }
    }
    const std::optional<ViolationCount> blank = countViolations("手机", keywords, 2, JoinMode::Blank, {}, google, {});
    QVERIFY(blank && blank->exact);
}

// 10,000 keywords, scheme four, Baidu's 40 bytes: a program over the keywords, not over the
// 416,416,712,497,500 phrases.
void TestPlatformRules::countCostsLittleForTenThousandKeywords()
{
    QStringList keywords;
    for (int i = 0; i < 10'000; ++i)
        keywords.append(QString("关键词%1").arg(i));
    const std::optional<ViolationCount> counted =
        countViolations("手机价格", keywords, 4, JoinMode::Blank, {}, PlatformRules::defaults(Platform::Baidu), {});
    QVERIFY(counted && counted->exact);
    // 手机价格 and four blanks take 12 bytes; four keywords of 10 or 11 bytes each (关键词 + 1
    // to 4 digits: 7 to 10 bytes) pass 40 unless their sum passes 28.
    QVERIFY(counted->count > 0 && counted->count < combinationCount(10'000, 4));
}

QTEST_GUILESS_MAIN(TestPlatformRules)
#include "tst_PlatformRules.moc"

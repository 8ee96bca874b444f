#include "PhraseOracle.h"
#include "core/Export.h"
#include "core/Joining.h"
#include "core/LineList.h"
#include "core/PhraseGenerator.h"
#include "core/Settings.h"
#include "core/Tidy.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvique;

Q_DECLARE_METATYPE(JoinMode)

namespace {

// Every k-set of keyword positions in order, each phrase joined by the reference join.
QStringList referencePhrases(JoinMode mode, const QString &custom, const QString &main,
                             const QStringList &keywords, int k, bool anyOrder = false)
{
    QStringList phrases;
    for (const QStringList &parts : testsupport::bruteForceParts(main, keywords, k, anyOrder))
        phrases.append(joinParts(mode, custom, parts));
    return phrases;
}

QString randomPart(QRandomGenerator &random)
{
    static const QString alphabet = QStringLiteral("ab3 价格ＳＥ+-の。");
    QString part;
    const int length = random.bounded(1, 5);
    for (int i = 0; i < length; ++i)
        part += alphabet[random.bounded(int(alphabet.size()))];
    return part;
}

} // namespace

class TestPhraseOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void partsJoinAsChineseIsWritten_data();
    void partsJoinAsChineseIsWritten();
    void engineJoinsEveryPhraseAsTheReference_data();
    void engineJoinsEveryPhraseAsTheReference();
    void exportedRunsJoinLikeTheList();
    void defaultsKeepTheBytesOfEveryExport();
    void customSeparatorRules_data();
    void customSeparatorRules();

    void tidyCleansKeywordLines_data();
    void tidyCleansKeywordLines();
    void tidyReportsWhatChanged();
    void tidiesToBlankAgreesWithTidying_data();
    void tidiesToBlankAgreesWithTidying();
    void listDedupKeepsFirstAndRenumbers_data();
    void listDedupKeepsFirstAndRenumbers();

    void settingsSurviveAndDamagedValuesFallBack_data();
    void settingsSurviveAndDamagedValuesFallBack();
    void importTidyIsOnUnlessSetOff_data();
    void importTidyIsOnUnlessSetOff();
    void unwritableSettingsFileIsReported();

private:
    QTemporaryDir m_config;
};

void TestPhraseOptions::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TestPhraseOptions::partsJoinAsChineseIsWritten_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("smart");
    QTest::addColumn<QString>("smartSpaced");

    QTest::newRow("latin then han") << QStringList{"SEO优化", "北京"} << "SEO优化北京"
                                    << "SEO优化北京";
    QTest::newRow("han then latin") << QStringList{"北京", "SEO优化"} << "北京SEO优化"
                                    << "北京 SEO优化";
    QTest::newRow("letters and digits") << QStringList{"iPhone", "13"} << "iPhone 13"
                                        << "iPhone 13";
    QTest::newRow("han only") << QStringList{"手机", "价格", "品牌"} << "手机价格品牌"
                              << "手机价格品牌";
    QTest::newRow("brand then han") << QStringList{"Nike", "官网"} << "Nike官网"
                                    << "Nike 官网";
    QTest::newRow("symbol at the seam") << QStringList{"C++", "教程"} << "C++教程"
                                        << "C++教程";
    QTest::newRow("digit letter then han") << QStringList{"3D", "打印"} << "3D打印"
                                           << "3D 打印";
    QTest::newRow("full width is other") << QStringList{"ＳＥＯ", "北京"} << "ＳＥＯ北京"
                                         << "ＳＥＯ北京";
    QTest::newRow("empty main keyword") << QStringList{"", "手机"} << "手机"
                                        << "手机";
    QTest::newRow("han digits han") << QStringList{"北京", "2024", "新款"} << "北京2024新款"
                                    << "北京 2024 新款";
    QTest::newRow("outside the BMP") << QStringList{QString::fromUcs4(U"\U00020000字"), "ab"}
                                     << QString::fromUcs4(U"\U00020000字ab")
                                     << QString::fromUcs4(U"\U00020000字 ab");
    QTest::newRow("a blank already there") << QStringList{"ab ", "cd"} << "ab cd"
                                           << "ab cd";
    QTest::newRow("kana then latin") << QStringList{"カメラ", "Pro"} << "カメラPro"
                                     << "カメラ Pro";
}

void TestPhraseOptions::partsJoinAsChineseIsWritten()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, smart);
    QFETCH(QString, smartSpaced);
    QCOMPARE(joinParts(JoinMode::Smart, {}, parts), smart);
    QCOMPARE(joinParts(JoinMode::SmartSpaced, {}, parts), smartSpaced);
    QCOMPARE(joinParts(JoinMode::None, {}, QStringList{"手机", "价格"}), QString("手机价格"));
    QCOMPARE(joinParts(JoinMode::Custom, "-", QStringList{"手机", "价格"}), QString("手机-价格"));
    QCOMPARE(joinParts(JoinMode::Blank, {}, QStringList{"", "手机"}), QString(" 手机"));

    // The engine joins a run of these very parts the same way.
    const QString main = parts.first();
    const QStringList keywords = parts.mid(1);
    for (JoinMode mode : {JoinMode::Smart, JoinMode::SmartSpaced}) {
        PhraseGenerator generator(main, keywords, int(keywords.size()), 1,
                                  {.numbered = false, .separator = "\n", .join = mode});
        QCOMPARE(generator.buildAll(), mode == JoinMode::Smart ? smart : smartSpaced);
    }
}

void TestPhraseOptions::engineJoinsEveryPhraseAsTheReference_data()
{
    QTest::addColumn<JoinMode>("mode");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("anyOrder");
    for (bool anyOrder : {false, true}) {
        const char *order = anyOrder ? ", any order" : "";
        QTest::addRow("blank%s", order) << JoinMode::Blank << "" << anyOrder;
        QTest::addRow("none%s", order) << JoinMode::None << "" << anyOrder;
        QTest::addRow("custom%s", order) << JoinMode::Custom << " + " << anyOrder;
        QTest::addRow("smart%s", order) << JoinMode::Smart << "" << anyOrder;
        QTest::addRow("smart-spaced%s", order) << JoinMode::SmartSpaced << "" << anyOrder;
    }
}

void TestPhraseOptions::engineJoinsEveryPhraseAsTheReference()
{
    QFETCH(JoinMode, mode);
    QFETCH(QString, custom);
    QFETCH(bool, anyOrder);
    QRandomGenerator random(2026);
    for (int round = 0; round < 150; ++round) {
        QStringList keywords;
        // Fewer keywords in any order, whose runs are up to 24 times as long.
        for (int i = 0, m = random.bounded(0, anyOrder ? 8 : 10); i < m; ++i)
            keywords.append(randomPart(random));
        const QString main = random.bounded(4) == 0 ? QString() : randomPart(random);
        const int k = random.bounded(1, 5);
        const qint64 first = random.bounded(1, 30);
        const PhraseGenerator::Style style{.join = mode, .custom = custom, .anyOrder = anyOrder};
        PhraseGenerator whole(main, keywords, k, first, style);
        const QString expected = testsupport::numberedLines(
            referencePhrases(mode, custom, main, keywords, k, anyOrder), first, "\n");
        QVERIFY(whole.totalLength().value() >= expected.size());
        if (whole.lengthIsExact())
            QCOMPARE(whole.totalLength().value(), expected.size());
        QCOMPARE(whole.buildAll(), expected);

        // In small chunks too, where a line may not fit what is left of a chunk.
        PhraseGenerator chunked(main, keywords, k, first, style);
        QString pieces;
        while (!chunked.atEnd())
            QVERIFY(chunked.appendTo(pieces, 1000, random.bounded(1, 40)) > 0);
        QCOMPARE(pieces, expected);
    }
}

void TestPhraseOptions::exportedRunsJoinLikeTheList()
{
    const QString main = QStringLiteral("北京");
    const QStringList keywords{"SEO", "优化", "2024", "C++"};
    for (JoinMode mode :
         {JoinMode::Blank, JoinMode::None, JoinMode::Smart, JoinMode::SmartSpaced, JoinMode::Custom}) {
        for (bool anyOrder : {false, true}) {
            const QString list =
                PhraseGenerator(main, keywords, 2, 1, {.join = mode, .custom = "·", .anyOrder = anyOrder})
                    .buildAll();
            const QByteArray expected = exportTextOf(list).toUtf8() + "\r\n";
            QByteArray streamed = exportPhrases({main, keywords, 2, mode, "·", anyOrder}, "UTF-8").buildAll();
            QCOMPARE(streamed + "\r\n", expected);
        }
    }
}

void TestPhraseOptions::defaultsKeepTheBytesOfEveryExport()
{
    const PhraseOptions defaults;
    const QString list =
        PhraseGenerator("a", {"x", "y", "z"}, 2, 1, {.join = defaults.join, .custom = defaults.custom})
            .buildAll();
    QCOMPARE(list, QString("1. a x y\n2. a x z\n3. a y z"));
    QCOMPARE(exportTextOf(list).toLatin1() + "\r\n",
             QByteArray::fromHex("6120782079 0D0A 612078207A 0D0A 612079207A 0D0A"));
}

void TestPhraseOptions::customSeparatorRules_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one character") << "-" << true;
    QTest::newRow("eight characters") << "12345678" << true;
    QTest::newRow("nine characters") << "123456789" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("carriage return") << "\r" << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("chinese") << "与" << true;
}

void TestPhraseOptions::customSeparatorRules()
{
    QFETCH(QString, separator);
    QFETCH(bool, valid);
    QCOMPARE(isValidCustomSeparator(separator), valid);
}

void TestPhraseOptions::tidyCleansKeywordLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("tidy");
    QTest::newRow("blanks at the ends") << QStringList{"  北京 ", "\t上海\t"} << QStringList{"北京", "上海"};
    QTest::newRow("ideographic space, zero width and BOM at the ends")
        << QStringList{QString::fromUtf16(u"\u3000北京\u200B"), QString::fromUtf16(u"\uFEFF上海")}
        << QStringList{"北京", "上海"};
    QTest::newRow("inner runs collapse") << QStringList{"北京  \t SEO"} << QStringList{"北京 SEO"};
    // A no-break space copied from a web page is a blank like any other, at the ends and inside,
    // so the line is a repeat of the one typed with plain blanks.
    QTest::newRow("no-break and other space separators")
        << QStringList{"北京 鲜花", QString::fromUtf16(u"\u00A0北京\u00A0\u2009鲜花\u202F")}
        << QStringList{"北京 鲜花"};
    QTest::newRow("full width made half width")
        << QStringList{QString::fromUtf16(u"ＳＥＯ１２ａｂ\u3000优化")} << QStringList{"SEO12ab 优化"};
    QTest::newRow("full width to the last letter and digit")
        << QStringList{QString::fromUtf16(u"ＡＺａｚ０９"), QString::fromUtf16(u"Ｚ９ｚ")}
        << QStringList{"AZaz09", "Z9z"};
    QTest::newRow("chinese punctuation and case stay")
        << QStringList{"北京，SEO（优化）", "Nike"} << QStringList{"北京，SEO（优化）", "Nike"};
    QTest::newRow("circled digits stay") << QStringList{"①号"} << QStringList{"①号"};
    QTest::newRow("blank lines go") << QStringList{"a", "", " ", "  ", "b"} << QStringList{"a", "b"};
    QTest::newRow("later duplicates go")
        << QStringList{"b", "a", "b ", "a", "c"} << QStringList{"b", "a", "c"};
    QTest::newRow("the first copy stays where it stands")
        << QStringList{"北京", "上海", " 北京", "广州"} << QStringList{"北京", "上海", "广州"};
    QTest::newRow("case tells apart") << QStringList{"SEO", "seo"} << QStringList{"SEO", "seo"};
}

void TestPhraseOptions::tidyCleansKeywordLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, tidy);
    QCOMPARE(tidyKeywords(lines), tidy);
}

void TestPhraseOptions::tidyReportsWhatChanged()
{
    TidyReport report;
    tidyKeywords({" a", "b  c", QString::fromUtf16(u"ｄ"), "", "   ", "a", "b c", "e"}, &report);
    QCOMPARE(report.trimmed, 1);
    QCOMPARE(report.collapsed, 1);
    QCOMPARE(report.halfWidth, 1);
    QCOMPARE(report.blankDropped, 2);
    QCOMPARE(report.duplicates, 2);
    QVERIFY(report.changedAnything());
    TidyReport nothing;
    tidyKeywords({"a", "b"}, &nothing);
    QVERIFY(!nothing.changedAnything());
}

void TestPhraseOptions::tidiesToBlankAgreesWithTidying_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("one blank") << " " << true;
    QTest::newRow("two blanks") << "  " << true;
    QTest::newRow("tab") << "\t" << true;
    QTest::newRow("ideographic space") << QString::fromUtf16(u"\u3000") << true;
    QTest::newRow("zero width, BOM and blanks") << QString::fromUtf16(u" \u200B\uFEFF\t\u3000 ") << true;
    QTest::newRow("a letter among them") << QString::fromUtf16(u"\u3000a\u3000") << false;
    QTest::newRow("full-width digit") << QString::fromUtf16(u" \uFF11 ") << false;
    QTest::newRow("no-break and other space separators") << QString::fromUtf16(u"\u00A0\u2002\u202F") << true;
    QTest::newRow("a keyword") << "北京" << false;
}

void TestPhraseOptions::tidiesToBlankAgreesWithTidying()
{
    QFETCH(QString, line);
    QFETCH(bool, blank);
    QCOMPARE(tidiesToBlank(line), blank);
    QCOMPARE(isBlankKeyword(tidyKeyword(line)), blank);
}

void TestPhraseOptions::listDedupKeepsFirstAndRenumbers_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("deduped");
    QTest::addColumn<int>("removed");
    QTest::newRow("numbered") << "1. a x\n2. a y\n3. a x\n4. a z"
                              << "1. a x\n2. a y\n3. a z" << 1;
    QTest::newRow("typed line equal to a phrase") << "1. a x\na x\n3. b"
                                                  << "1. a x\n2. b" << 1;
    QTest::newRow("typed lines stay as typed") << "free\n2. a x\nfree\n4. a x\n5. c"
                                               << "free\n2. a x\n3. c" << 2;
    QTest::newRow("final break kept") << "1. a\n2. a\n"
                                      << "1. a\n"
                                      << 1;
    QTest::newRow("empty lines stay") << "1. a\n\n\n4. a"
                                      << "1. a\n\n"
                                      << 1;
    QTest::newRow("nothing repeated") << "1. a\n2. b"
                                      << "1. a\n2. b" << 0;
    QTest::newRow("typed lines with a dot are phrases whole") << "Dr. Who\n1. a x\nMr. Who\n5. a x"
                                                              << "Dr. Who\n2. a x\nMr. Who" << 1;
    QTest::newRow("only a number from 1 without leading zeros is a number")
        << "1. x\n0. x\n01. x\n007. x\nx\n3.5. x\n 2. x"
        << "1. x\n0. x\n01. x\n007. x\n3.5. x\n 2. x" << 1;
    QTest::newRow("a typed line repeating a typed line goes") << "Dr. Who\n2. b\nDr. Who"
                                                              << "Dr. Who\n2. b" << 1;
}

void TestPhraseOptions::listDedupKeepsFirstAndRenumbers()
{
    QFETCH(QString, list);
    QFETCH(QString, deduped);
    QFETCH(int, removed);
    const ListDedup result = dedupList(list);
    QCOMPARE(result.text, deduped);
    QCOMPARE(result.removed, qsizetype(removed));
}

void TestPhraseOptions::settingsSurviveAndDamagedValuesFallBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<JoinMode>("join");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("tidy");
    QTest::addColumn<bool>("anyOrder");
    QTest::newRow("every key") << QByteArray(
        "[join]\nmode=custom\ncustom=+\nanyOrder=true\n[tidy]\nbeforeRun=true\n")
                               << JoinMode::Custom << "+" << true << true;
    QTest::newRow("damaged order") << QByteArray("[join]\nanyOrder=yes\n") << JoinMode::Blank << "-" << false
                                   << false;
    QTest::newRow("smart spaced") << QByteArray("[join]\nmode=smart-spaced\n") << JoinMode::SmartSpaced << "-"
                                  << false << false;
    QTest::newRow("unknown mode") << QByteArray("[join]\nmode=sideways\n") << JoinMode::Blank << "-" << false
                                  << false;
    QTest::newRow("custom too long") << QByteArray("[join]\nmode=custom\ncustom=123456789\n")
                                     << JoinMode::Blank << "-" << false << false;
    QTest::newRow("damaged flag") << QByteArray("[tidy]\nbeforeRun=perhaps\n") << JoinMode::Blank << "-"
                                  << false << false;
    QTest::newRow("garbage") << QByteArray("\x01\xff[[[\n=\n") << JoinMode::Blank << "-" << false << false;
    QTest::newRow("no file") << QByteArray() << JoinMode::Blank << "-" << false << false;
}

void TestPhraseOptions::settingsSurviveAndDamagedValuesFallBack()
{
    QFETCH(QByteArray, file);
    QFETCH(JoinMode, join);
    QFETCH(QString, custom);
    QFETCH(bool, tidy);
    QFETCH(bool, anyOrder);
    const QString path = m_config.filePath("Tarvique/Tarvique.ini");
    QVERIFY(QDir().mkpath(m_config.filePath("Tarvique")));
    QFile::remove(path);
    if (!file.isNull()) {
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
    }
    QCOMPARE(SettingsFile().path(), path);
    const PhraseOptions read = SettingsFile().phraseOptions();
    QCOMPARE(read.join, join);
    QCOMPARE(read.custom, custom);
    QCOMPARE(read.tidyBeforeRun, tidy);
    QCOMPARE(read.anyOrder, anyOrder);

    // What is written reads back the same from a new start.
    const PhraseOptions chosen{
        .join = JoinMode::Smart, .custom = "/", .tidyBeforeRun = true, .anyOrder = true};
    QVERIFY(SettingsFile().setPhraseOptions(chosen));
    QCOMPARE(SettingsFile().phraseOptions(), chosen);
    QSettings raw(path, QSettings::IniFormat);
    QCOMPARE(raw.value("join/mode").toString(), QString("smart"));
    QCOMPARE(raw.value("tidy/beforeRun").toString(), QString("true"));
    QCOMPARE(raw.value("join/anyOrder").toString(), QString("true"));
}

void TestPhraseOptions::importTidyIsOnUnlessSetOff_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("tidy");
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("set off") << QByteArray("[import]\ntidy=false\n") << false;
    QTest::newRow("set on") << QByteArray("[import]\ntidy=true\n") << true;
    QTest::newRow("damaged") << QByteArray("[import]\ntidy=0\n") << true;
    QTest::newRow("other keys only") << QByteArray("[tidy]\nbeforeRun=false\n") << true;
}

void TestPhraseOptions::importTidyIsOnUnlessSetOff()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, tidy);
    const QString path = m_config.filePath("Tarvique/Tarvique.ini");
    QVERIFY(QDir().mkpath(m_config.filePath("Tarvique")));
    QFile::remove(path);
    if (!file.isNull()) {
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
    }
    QCOMPARE(SettingsFile().tidiesImports(), tidy);

    QVERIFY(SettingsFile().setTidiesImports(!tidy));
    QCOMPARE(SettingsFile().tidiesImports(), !tidy);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("import/tidy").toString(),
             QString(tidy ? "false" : "true"));
}

void TestPhraseOptions::unwritableSettingsFileIsReported()
{
    QTemporaryDir readOnly;
    QVERIFY(QDir().mkpath(readOnly.filePath("Tarvique")));
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", readOnly.path().toUtf8());
    QFile::setPermissions(readOnly.filePath("Tarvique"), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(readOnly.filePath("Tarvique/probe"));
    const bool rootIgnoresPermissions = probe.open(QIODevice::WriteOnly);
    if (!rootIgnoresPermissions)
        QVERIFY(!SettingsFile().setPhraseOptions({.join = JoinMode::None}));
    QFile::setPermissions(readOnly.filePath("Tarvique"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", before);
    if (rootIgnoresPermissions)
        QSKIP("permissions do not hold for root");
}

QTEST_APPLESS_MAIN(TestPhraseOptions)
#include "tst_PhraseOptions.moc"

#include "CodeSet.h"
#include "DiskFaults.h"
#include "FailingDevice.h"
#include "Files.h"
#include "Workbook.h"
#include "cli/CliWording.h"
#include "core/ExportValues.h"
#include "core/ExportWriter.h"
#include "core/KeywordImport.h"
#include "core/RunWriter.h"
#include "core/Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace tarvique;
using namespace testsupport;

Q_DECLARE_METATYPE(ExportProfile)

namespace {

// Five phrases: Chinese with a blank, a comma, quotes, a leading blank, an emoji.
const QString kFixture = QStringLiteral("1. 手机 价格\n2. 手机,价格\n3. 说\"好\"\n4.  前导\n5. 😀\n");

const QByteArray kBom = "\xEF\xBB\xBF";
const QString kMsAdsHeader = QStringLiteral(
    "Type,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,Match Type,Bid,Param1,"
    "Param2,Param3,Name,Final Url,Mobile Final Url,Tracking Template,Final Url Suffix,Custom Parameter,"
    "Bid Strategy Type\r\n");

ExportProfile profileOf(ExportFormat format, TextEncoding encoding, QList<MatchType> match = {})
{
    ExportProfile profile;
    profile.format = format;
    profile.encoding = encoding;
    profile.match = match;
    return profile;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// A numbered list of n phrases "p1" ... "pn".
QString listOfPhrases(int n)
{
    QString list;
    for (int i = 1; i <= n; ++i)
        list += QStringLiteral("%1. p%1\n").arg(i);
    return list;
}

// A run written to path the way the command-line tool drives the run writer: text the
// encoding cannot hold is refused first (error naming the part); goOn, when given, hears the
// progress after every piece and stops the writing by returning false (outcome Failed).
ExportResult writeWholeRun(const RunPhrases &run, const ExportProfile &profile, const QString &path,
                           const std::function<bool(qint64 produced, qint64 total)> &goOn = {})
{
    if (unencodablePart(run, profile, path))
        return {.outcome = SaveResult::Unencodable, .failedPath = path};
    const std::unique_ptr<RunWriter> writer = makeRunWriter(run, profile, path);
    if (!writer->open())
        return writer->result();
    while (writer->produced() < writer->total()) {
        if (!writer->takeNext(4 << 20))
            return writer->result();
        if (goOn && !goOn(writer->produced(), writer->total())) {
            writer->takeBack(kNoCharacterLimit);
            return {.outcome = SaveResult::Failed};
        }
    }
    writer->finish();
    return writer->result();
}

// Rows of a workbook's sheets one after another, headers included.
QList<QStringList> allRows(const Workbook &book)
{
    QList<QStringList> rows;
    for (const Sheet &sheet : book.sheets)
        rows += sheet.rows;
    return rows;
}

// What a file holds: its bytes, or for a workbook its rows as CSV-like text.
QByteArray contentOf(const QString &path)
{
    if (!path.endsWith(".xlsx"))
        return readFile(path);
    QByteArray rows;
    for (const QStringList &row : allRows(readWorkbook(path)))
        rows += row.join(u'|').toUtf8() + '\n';
    return rows;
}

} // namespace

class TestExportProfiles : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreCheckedByThePlatformsLimits_data();
    void valuesAreCheckedByThePlatformsLimits();
    void initTestCase();

    void profileIsKeptUnderItsKeys();
    void damagedKeysReadAsTheirDefaults_data();
    void damagedKeysReadAsTheirDefaults();

    void handWrittenCommasAreRead();

    void defaultProfileWritesTodaysBytes();
    void formatsWriteExactBytes_data();
    void formatsWriteExactBytes();
    void encodingsWriteExactBytes_data();
    void encodingsWriteExactBytes();
    void unencodableTextIsFoundBeforeAnyFileIsWritten();
    void exportIntoAPipeLeavesThePipe_data();
    void exportIntoAPipeLeavesThePipe();

    void workbookHoldsTextUnderABoldHeader();
    void bulkSheetGoesToAWorkbookOrCsvByItsName();
    void workbookGoesOnInANewSheetPastExcelsRows();

    void splitFilesAreNamed_data();
    void splitFilesAreNamed();
    void splitExportRepeatsTheHeaderInEveryFile_data();
    void splitExportRepeatsTheHeaderInEveryFile();
    void splitFailurePartWayKeepsTheFinishedFiles();
    void filesAndAdGroupsHoldAtMostTheirRows_data();
    void filesAndAdGroupsHoldAtMostTheirRows();
    void adGroupsGoOnAcrossRunsOfOneName();
    void staleSplitPartsGoOnceTheNewOnesAreWritten_data();
    void staleSplitPartsGoOnceTheNewOnesAreWritten();
    void failedSplitLeavesTheStaleParts();
    void microsoftFilesCreateEachAdGroupBeforeItsKeywords();
    void formulaGuardWritesSpreadsheetText_data();
    void formulaGuardWritesSpreadsheetText();

    void deviceFailuresStopTheTextWithTheirReason();
    void failedExportLeavesTheOldFileAlone_data();
    void failedExportLeavesTheOldFileAlone();

    void streamedRunsWriteWhatTheListExportWrites_data();
    void streamedRunsWriteWhatTheListExportWrites();
    void takenBackRunsLeaveNoFile_data();
    void takenBackRunsLeaveNoFile();
    void runsWriteTheSameToADeviceAndToAFile_data();
    void runsWriteTheSameToADeviceAndToAFile();

private:
    QTemporaryDir m_config;
};

void TestExportProfiles::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TestExportProfiles::profileIsKeptUnderItsKeys()
{
    ExportProfile chosen =
        profileOf(ExportFormat::CnBulk, TextEncoding::Gb18030, {MatchType::Phrase, MatchType::Exact});
    chosen.eol = LineEnd::Lf;
    chosen.split = 5000;
    chosen.campaign = QStringLiteral("计划 A");
    chosen.adgroup = QStringLiteral("单元");
    chosen.perAdgroup = 200;
    chosen.bid = QStringLiteral("1.50");
    chosen.url = QStringLiteral("https://example.com/a?b=1");
    chosen.platform = BulkPlatform::Shenma;
    chosen.csvGuard = true;
    QVERIFY(SettingsFile().setExportProfile(chosen));
    QCOMPARE(SettingsFile().exportProfile(), chosen);

    QSettings ini(SettingsFile().path(), QSettings::IniFormat);
    QCOMPARE(ini.value("export/format").toString(), QString("cn-bulk"));
    QCOMPARE(ini.value("export/encoding").toString(), QString("gb18030"));
    QCOMPARE(ini.value("export/eol").toString(), QString("lf"));
    QCOMPARE(ini.value("export/split").toString(), QString("5000"));
    QVERIFY(readFile(SettingsFile().path()).contains("\nmatch=phrase, exact\n"));
    QCOMPARE(ini.value("export/perAdgroup").toString(), QString("200"));
    QCOMPARE(ini.value("export/platform").toString(), QString("shenma"));
    QCOMPARE(ini.value("export/csvGuard").toString(), QString("true"));
}

void TestExportProfiles::damagedKeysReadAsTheirDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<ExportProfile>("profile");
    const ExportProfile defaults;
    QTest::newRow("unknown format") << "format"
                                    << "docx" << defaults;
    QTest::newRow("unknown encoding") << "encoding"
                                      << "latin-1" << defaults;
    QTest::newRow("unknown line end") << "eol"
                                      << "cr" << defaults;
    QTest::newRow("negative split") << "split"
                                    << "-5" << defaults;
    QTest::newRow("split with letters") << "split"
                                        << "10k" << defaults;
    QTest::newRow("split beyond the largest") << "split"
                                              << "100000001" << defaults;
    QTest::newRow("unknown match type") << "match"
                                        << "broad,fuzzy" << defaults;
    QTest::newRow("repeated match type") << "match"
                                         << "exact,exact" << defaults;
    QTest::newRow("ad group size in hex") << "perAdgroup"
                                          << "0x10" << defaults;
    QTest::newRow("unknown platform") << "platform"
                                      << "yahoo" << defaults;
    // The encoding then follows the format: Excel wants the BOM.
    QTest::newRow("csv with no encoding") << "format"
                                          << "csv" << profileOf(ExportFormat::Csv, TextEncoding::Utf8Bom);
    QTest::newRow("match types in any order")
        << "match"
        << "exact, broad"
        << profileOf(ExportFormat::Txt, TextEncoding::System, {MatchType::Broad, MatchType::Exact});
}

void TestExportProfiles::damagedKeysReadAsTheirDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(ExportProfile, profile);
    QFile::remove(SettingsFile().path());
    {
        QSettings ini(SettingsFile().path(), QSettings::IniFormat);
        ini.setValue("export/" + key, value);
    }
    QCOMPARE(SettingsFile().exportProfile(), profile);
}

// Values typed into the file by hand, commas unquoted, as README shows them.
void TestExportProfiles::handWrittenCommasAreRead()
{
    QVERIFY(QDir().mkpath(QFileInfo(SettingsFile().path()).path()));
    QVERIFY(writeFile(SettingsFile().path(), "[export]\nmatch=phrase,exact\ncampaign=北京,上海\n"
                                             "adgroup=\"a,b\"\n"));
    const ExportProfile profile = SettingsFile().exportProfile();
    QCOMPARE(profile.match, (QList<MatchType>{MatchType::Phrase, MatchType::Exact}));
    QCOMPARE(profile.campaign, QString("北京,上海"));
    QCOMPARE(profile.adgroup, QString("a,b"));

    // One match type, or none, is written as plain text; both read back as written.
    for (const QList<MatchType> &match : {QList<MatchType>{MatchType::Exact}, QList<MatchType>{}}) {
        ExportProfile one;
        one.match = match;
        QVERIFY(SettingsFile().setExportProfile(one));
        QCOMPARE(SettingsFile().exportProfile().match, match);
        QVERIFY(!readFile(SettingsFile().path()).contains("@Invalid"));
    }
}

// Scheme two on "a" and x, y, z, exported with every setting at its default.
void TestExportProfiles::defaultProfileWritesTodaysBytes()
{
    CodeSet utf8Locale("C.UTF-8");
    QVERIFY(utf8Locale.switched());
    QFile::remove(SettingsFile().path());
    const ExportProfile profile = SettingsFile().exportProfile();
    QCOMPARE(profile, ExportProfile());
    const QByteArray today = QByteArray::fromHex("61207820790d0a612078207a0d0a612079207a0d0a");
    QTemporaryDir dir;
    const QString list = QStringLiteral("1. a x y\n2. a x z\n3. a y z");
    QCOMPARE(saveListExport(dir.filePath("list"), list, profile, "a").outcome, SaveResult::Saved);
    QCOMPARE(readFile(dir.filePath("list")), today);
    const RunPhrases run{.mainKeyword = "a", .keywords = {"x", "y", "z"}, .wordsPerPhrase = 2};
    QCOMPARE(writeWholeRun(run, profile, dir.filePath("run")).outcome, SaveResult::Saved);
    QCOMPARE(readFile(dir.filePath("run")), today);
    QCOMPARE(entriesOf(dir.path()), QStringList({"list", "run"}));
}

void TestExportProfiles::formatsWriteExactBytes_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<QString>("mainKeyword");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QString two = QStringLiteral("1. 手机 价格\n2. 手机,价格");
    const QList<MatchType> phraseExact = {MatchType::Phrase, MatchType::Exact};

    QTest::newRow("csv quotes commas, quotes and outer blanks")
        << profileOf(ExportFormat::Csv, TextEncoding::Utf8Bom) << "手机" << kFixture << "a.csv"
        << kBom + utf8("关键词\r\n手机 价格\r\n\"手机,价格\"\r\n\"说\"\"好\"\"\"\r\n\" 前导\"\r\n😀\r\n");
    QTest::newRow("csv keeps typed lines with a dot whole")
        << profileOf(ExportFormat::Csv, TextEncoding::Utf8) << "手机"
        << "1. 手机 价格\nDr. Who\nSt. Louis hotels\n4. Mr. Who\n007. x"
        << "a.csv" << utf8("关键词\r\n手机 价格\r\nDr. Who\r\nSt. Louis hotels\r\nMr. Who\r\n007. x\r\n");
    QTest::newRow("tsv needs no quotes for commas")
        << profileOf(ExportFormat::Tsv, TextEncoding::Utf8) << "手机" << kFixture << "a.tsv"
        << utf8("关键词\r\n手机 价格\r\n手机,价格\r\n\"说\"\"好\"\"\"\r\n\" 前导\"\r\n😀\r\n");
    QTest::newRow("txt writes match types inline, phrase-major")
        << profileOf(ExportFormat::Txt, TextEncoding::Utf8, phraseExact) << "a"
        << "1. a x\n2. a y"
        << "a.txt" << QByteArray("\"a x\"\r\n[a x]\r\n\"a y\"\r\n[a y]\r\n");
    QTest::newRow("txt broad is the bare phrase")
        << profileOf(ExportFormat::Txt, TextEncoding::Utf8, {MatchType::Broad, MatchType::Phrase}) << ""
        << " 前导"
        << "a.txt" << utf8(" 前导\r\n\" 前导\"\r\n");
    QTest::newRow("csv puts the type in its own column")
        << profileOf(ExportFormat::Csv, TextEncoding::Utf8, {MatchType::Broad, MatchType::Exact}) << "手机"
        << two << "a.csv"
        << utf8("关键词,匹配方式\r\n手机 价格,广泛\r\n手机 "
                "价格,精确\r\n\"手机,价格\",广泛\r\n\"手机,价格\",精确\r\n");
    QTest::newRow("google editor, bid and url appended")
        <<
        [&] {
            ExportProfile p = profileOf(ExportFormat::GoogleEditor, TextEncoding::Utf8Bom, phraseExact);
            p.bid = "1.5";
            p.url = "https://e.example/";
            return p;
        }()
        << "手机" << two << "g.csv"
        << kBom
               + utf8("Campaign,Ad Group,Keyword,Criterion Type,Max CPC,Final URL\r\n"
                      "手机,手机,手机 价格,Phrase,1.5,https://e.example/\r\n"
                      "手机,手机,手机 价格,Exact,1.5,https://e.example/\r\n"
                      "手机,手机,\"手机,价格\",Phrase,1.5,https://e.example/\r\n"
                      "手机,手机,\"手机,价格\",Exact,1.5,https://e.example/\r\n");
    QTest::newRow("google editor without types is broad, names without a main keyword")
        << profileOf(ExportFormat::GoogleEditor, TextEncoding::Utf8) << ""
        << "1. x"
        << "g.csv" << utf8("Campaign,Ad Group,Keyword,Criterion Type\r\n关键词计划,关键词单元,x,Broad\r\n");
    QTest::newRow("microsoft bulk file")
        <<
        [&] {
            ExportProfile p = profileOf(ExportFormat::MsAdsBulk, TextEncoding::Utf8, {MatchType::Exact});
            p.bid = "0.8";
            p.url = "https://e.example/";
            p.campaign = "C";
            return p;
        }()
        << "手机"
        << "1. 手机 价格"
        << "m.csv"
        << utf8(kMsAdsHeader + "Format Version,,,,,,,,,,,,,,6.0,,,,,,\r\n"
                + "Ad Group,Active,,,C,手机,,,,,,,,,,,,,,,\r\n"
                + "Keyword,Active,,,C,手机,,,手机 价格,Exact,0.8,,,,,https://e.example/,,,,,\r\n");
    QTest::newRow("baidu sheet as csv, two rows per ad group")
        <<
        [&] {
            ExportProfile p = profileOf(ExportFormat::CnBulk, TextEncoding::Utf8Bom, phraseExact);
            p.perAdgroup = 2;
            return p;
        }()
        << "手机" << two << "b.csv"
        << kBom
               + utf8("推广计划名称,推广单元名称,关键词名称,匹配模式,出价,访问URL,移动访问URL\r\n"
                      "手机,手机_001,手机 价格,短语,,,\r\n"
                      "手机,手机_001,手机 价格,精确,,,\r\n"
                      "手机,手机_002,\"手机,价格\",短语,,,\r\n"
                      "手机,手机_002,\"手机,价格\",精确,,,\r\n");
    QTest::newRow("baidu sheet calls broad match 智能")
        << profileOf(ExportFormat::CnBulk, TextEncoding::Utf8, {MatchType::Broad}) << "手机"
        << "1. 手机 价格"
        << "b.csv"
        << utf8("推广计划名称,推广单元名称,关键词名称,匹配模式,出价,访问URL,移动访问URL\r\n"
                "手机,手机,手机 价格,智能,,,\r\n");
    QTest::newRow("360 sheet, ad groups numbered when one is enough")
        <<
        [&] {
            ExportProfile p = profileOf(ExportFormat::CnBulk, TextEncoding::Utf8, {MatchType::Broad});
            p.platform = BulkPlatform::Qihoo360;
            p.perAdgroup = 2;
            p.url = "https://e.example/";
            return p;
        }()
        << "手机"
        << "1. 手机 价格"
        << "b.csv"
        << utf8("推广计划名称,推广组名称,关键词,匹配方式,出价,访问URL,移动访问URL\r\n"
                "手机,手机_001,手机 价格,广泛,,https://e.example/,https://e.example/\r\n");
    QTest::newRow("shenma sheet with lf")
        <<
        [&] {
            ExportProfile p = profileOf(ExportFormat::CnBulk, TextEncoding::Utf8, {MatchType::Exact});
            p.platform = BulkPlatform::Shenma;
            p.eol = LineEnd::Lf;
            return p;
        }()
        << "手机"
        << "1. 手机 价格"
        << "b.csv"
        << utf8("推广计划名称,推广单元名称,关键词,匹配方式,出价,访问URL\n手机,手机,手机 价格,精确,,\n");
}

void TestExportProfiles::formatsWriteExactBytes()
{
    QFETCH(ExportProfile, profile);
    QFETCH(QString, mainKeyword);
    QFETCH(QString, list);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, "old"));
    const ExportResult result = saveListExport(path, list, profile, mainKeyword);
    QCOMPARE(result.outcome, SaveResult::Saved);
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(entriesOf(dir.path()), QStringList{name});
}

void TestExportProfiles::encodingsWriteExactBytes_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<LineEnd>("eol");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QByteArray>("bytes");
    const QStringList withEmoji = {"价格", "😀"};
    QTest::newRow("system, a UTF-8 locale")
        << TextEncoding::System << LineEnd::CrLf << withEmoji
        << QByteArray::fromHex("e6898be69cba20e4bbb7e6a0bc0d0ae6898be69cba20f09f98800d0a");
    QTest::newRow("utf-8 with lf") << TextEncoding::Utf8 << LineEnd::Lf << withEmoji
                                   << QByteArray::fromHex(
                                          "e6898be69cba20e4bbb7e6a0bc0ae6898be69cba20f09f98800a");
    QTest::newRow("utf-8 with BOM") << TextEncoding::Utf8Bom << LineEnd::CrLf << withEmoji
                                    << QByteArray::fromHex(
                                           "efbbbfe6898be69cba20e4bbb7e6a0bc0d0ae6898be69cba20f09f98800d0a");
    QTest::newRow("gb18030 holds the emoji")
        << TextEncoding::Gb18030 << LineEnd::CrLf << withEmoji
        << QByteArray::fromHex("cad6bbfa20bcdbb8f10d0acad6bbfa209439fc360d0a");
    QTest::newRow("gbk") << TextEncoding::Gbk << LineEnd::CrLf << QStringList{"价格"}
                         << QByteArray::fromHex("cad6bbfa20bcdbb8f10d0a");
    QTest::newRow("utf-16 le with BOM")
        << TextEncoding::Utf16LeBom << LineEnd::CrLf << withEmoji
        << QByteArray::fromHex("fffe4b623a672000f74e3c680d000a004b623a6720003dd800de0d000a00");
}

// The list's export and a streamed run of the same phrases write the same bytes.
void TestExportProfiles::encodingsWriteExactBytes()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(LineEnd, eol);
    QFETCH(QStringList, keywords);
    QFETCH(QByteArray, bytes);
    CodeSet utf8Locale("C.UTF-8");
    QVERIFY(utf8Locale.switched());
    ExportProfile profile = profileOf(ExportFormat::Txt, encoding);
    profile.eol = eol;
    const RunPhrases run{.mainKeyword = "手机", .keywords = keywords, .wordsPerPhrase = 1};
    const QString list = PhraseGenerator(run.mainKeyword, keywords, 1).buildAll();
    QTemporaryDir dir;
    QCOMPARE(saveListExport(dir.filePath("list.txt"), list, profile, {}).outcome, SaveResult::Saved);
    QCOMPARE(readFile(dir.filePath("list.txt")), bytes);
    QCOMPARE(writeWholeRun(run, profile, dir.filePath("run.txt")).outcome, SaveResult::Saved);
    QCOMPARE(readFile(dir.filePath("run.txt")), bytes);
}

void TestExportProfiles::unencodableTextIsFoundBeforeAnyFileIsWritten()
{
    QTemporaryDir dir;
    ExportProfile profile = profileOf(ExportFormat::Csv, TextEncoding::Gbk);
    profile.split = 1;
    const QString path = dir.filePath("a.csv");
    QVERIFY(writeFile(dir.filePath("a_001.csv"), "old"));
    const ExportResult result = saveListExport(path, kFixture, profile, "手机");
    QCOMPARE(result.outcome, SaveResult::Unencodable);
    QCOMPARE(result.filesWritten, 0);
    QCOMPARE(readFile(dir.filePath("a_001.csv")), QByteArray("old"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"a_001.csv"});

    const RunPhrases run{.mainKeyword = "手机", .keywords = {"价格", "😀"}, .wordsPerPhrase = 1};
    const ExportResult streamed = writeWholeRun(run, profile, path);
    QCOMPARE(streamed.outcome, SaveResult::Unencodable);
    QCOMPARE(unencodablePartText(*unencodablePart(run, profile, path), true), QString("副关键词“😀”"));
    profile.campaign = QStringLiteral("😀");
    QCOMPARE(
        unencodablePartText(*unencodablePart({.mainKeyword = "a", .keywords = {"b"}}, profile, path), true),
        QString("推广计划名称"));
    QVERIFY(!unencodablePart(run, profileOf(ExportFormat::Xlsx, TextEncoding::Gbk), "a.xlsx"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"a_001.csv"});
}

void TestExportProfiles::workbookHoldsTextUnderABoldHeader()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.xlsx");
    QVERIFY(writeFile(path, "old"));
    const QString list = QStringLiteral("1. 0086\n2. 3-5\n3. 手机,价格\n4.  前导\n5. 😀");
    const ExportProfile profile =
        profileOf(ExportFormat::Xlsx, TextEncoding::Gbk, {MatchType::Broad, MatchType::Exact});
    QCOMPARE(saveListExport(path, list, profile, "手机").outcome, SaveResult::Saved);
    const Workbook book = readWorkbook(path);
    QVERIFY(book.read);
    QCOMPARE(book.sheetNames, QStringList{"关键词"});
    const QList<QStringList> expected = {{"关键词", "匹配方式"}, {"0086", "广泛"},  {"0086", "精确"},
                                         {"3-5", "广泛"},        {"3-5", "精确"},   {"手机,价格", "广泛"},
                                         {"手机,价格", "精确"},  {" 前导", "广泛"}, {" 前导", "精确"},
                                         {"😀", "广泛"},          {"😀", "精确"}};
    QCOMPARE(book.sheets[0].rows, expected);
    QCOMPARE(book.sheets[0].nonStringCells, 0);
    QCOMPARE(book.sheets[0].boldRows, QList<int>{0});
    QVERIFY(book.stylesHaveBold);
    QCOMPARE(entriesOf(dir.path()), QStringList{"a.xlsx"});
}

void TestExportProfiles::bulkSheetGoesToAWorkbookOrCsvByItsName()
{
    QTemporaryDir dir;
    ExportProfile profile = profileOf(ExportFormat::CnBulk, TextEncoding::Utf8Bom, {MatchType::Phrase});
    profile.platform = BulkPlatform::Sogou;
    profile.bid = "2";
    for (const QString name : {"s.xlsx", "s.CSV"})
        QCOMPARE(saveListExport(dir.filePath(name), u"1. 手机 价格", profile, "手机").outcome,
                 SaveResult::Saved);
    const QList<QStringList> rows = {
        {"推广计划名称", "推广组名称", "关键词", "匹配方式", "出价", "访问URL", "移动访问URL"},
        {"手机", "手机", "手机 价格", "短语", "2"}};
    QCOMPARE(readWorkbook(dir.filePath("s.xlsx")).sheets.value(0).rows, rows);
    QCOMPARE(readFile(dir.filePath("s.CSV")),
             kBom
                 + utf8("推广计划名称,推广组名称,关键词,匹配方式,出价,访问URL,移动访问URL\r\n手机,手机,手机 "
                        "价格,短语,2,,\r\n"));
}

void TestExportProfiles::workbookGoesOnInANewSheetPastExcelsRows()
{
    QStringList keywords;
    for (int i = 1; i <= 1'048'576; ++i)
        keywords.append(QString::number(i));
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xlsx");
    const RunPhrases run{.mainKeyword = "k", .keywords = keywords, .wordsPerPhrase = 1};
    QCOMPARE(writeWholeRun(run, profileOf(ExportFormat::Xlsx, TextEncoding::System), path).outcome,
             SaveResult::Saved);
    const Workbook book = readWorkbook(path);
    QCOMPARE(book.sheetNames, QStringList({"关键词", "关键词 (2)"}));
    QCOMPARE(book.sheets[0].rows.size(), 1'048'576);
    QCOMPARE(book.sheets[0].rows.last(), QStringList{"k 1048575"});
    QCOMPARE(book.sheets[1].rows, QList<QStringList>({{"关键词"}, {"k 1048576"}}));
    QCOMPARE(book.sheets[1].boldRows, QList<int>{0});
}

void TestExportProfiles::splitFilesAreNamed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("split");
    QTest::addColumn<qint64>("phrases");
    QTest::addColumn<int>("matchTypes"); // the first of broad, phrase, exact
    QTest::addColumn<QStringList>("names");
    QTest::newRow("no split") << "/d/a.txt" << 0LL << 25LL << 0 << QStringList{"/d/a.txt"};
    QTest::newRow("25 by 10") << "/d/a.txt" << 10LL << 25LL << 0
                              << QStringList{"/d/a_001.txt", "/d/a_002.txt", "/d/a_003.txt"};
    QTest::newRow("exactly full") << "/d/a.csv" << 5LL << 10LL << 0
                                  << QStringList{"/d/a_001.csv", "/d/a_002.csv"};
    QTest::newRow("fewer than one file") << "/d/a.xlsx" << 100LL << 3LL << 0 << QStringList{"/d/a_001.xlsx"};
    QTest::newRow("no phrases, no split") << "/d/a.txt" << 0LL << 0LL << 0 << QStringList{"/d/a.txt"};
    QTest::newRow("no phrases, split") << "/d/a.txt" << 10LL << 0LL << 0 << QStringList{"/d/a_001.txt"};
    QTest::newRow("split below zero is none") << "/d/a.txt" << -3LL << 25LL << 0 << QStringList{"/d/a.txt"};
    QTest::newRow("no extension") << "/d.x/list" << 1LL << 2LL << 0
                                  << QStringList{"/d.x/list_001", "/d.x/list_002"};
    QTest::newRow("only the last dot")
        << "/d/a.b.c" << 2LL << 3LL << 0 << QStringList{"/d/a.b_001.c", "/d/a.b_002.c"};
    QTest::newRow("one match type, a row a phrase")
        << "/d/a.csv" << 5LL << 10LL << 1 << QStringList{"/d/a_001.csv", "/d/a_002.csv"};
    QTest::newRow("two match types: 5 rows hold two phrases")
        << "/d/a.csv" << 5LL << 5LL << 2 << QStringList{"/d/a_001.csv", "/d/a_002.csv", "/d/a_003.csv"};
    QTest::newRow("three match types: 10 rows hold three phrases")
        << "/d/a.csv" << 10LL << 4LL << 3 << QStringList{"/d/a_001.csv", "/d/a_002.csv"};
    QTest::newRow("a row a file, fewer than the match types")
        << "/d/a.csv" << 1LL << 2LL << 2
        << QStringList{"/d/a_001.csv", "/d/a_002.csv", "/d/a_003.csv", "/d/a_004.csv"};
    QTest::newRow("two rows a file, three match types")
        << "/d/a.csv" << 2LL << 2LL << 3 << QStringList{"/d/a_001.csv", "/d/a_002.csv", "/d/a_003.csv"};
}

void TestExportProfiles::splitFilesAreNamed()
{
    QFETCH(QString, path);
    QFETCH(qint64, split);
    QFETCH(qint64, phrases);
    QFETCH(int, matchTypes);
    QFETCH(QStringList, names);
    ExportProfile profile;
    profile.split = split;
    profile.match = QList<MatchType>{MatchType::Broad, MatchType::Phrase, MatchType::Exact}.first(matchTypes);
    QCOMPARE(exportPaths(path, profile, phrases), names);
    profile.match.clear();
    // A thousand files and more are numbered with as many digits as the last one needs.
    profile.split = 1;
    const QStringList many = exportPaths("/d/a.txt", profile, 1000);
    QCOMPARE(many.first(), QString("/d/a_0001.txt"));
    QCOMPARE(many.last(), QString("/d/a_1000.txt"));
}

void TestExportProfiles::splitExportRepeatsTheHeaderInEveryFile_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::newRow("txt") << profileOf(ExportFormat::Txt, TextEncoding::Utf8) << "a.txt"
                         << "";
    QTest::newRow("csv") << profileOf(ExportFormat::Csv, TextEncoding::Utf8) << "a.csv"
                         << "关键词\r\n";
    QTest::newRow("xlsx") << profileOf(ExportFormat::Xlsx, TextEncoding::Utf8) << "a.xlsx"
                          << "关键词\n";
    QTest::newRow("microsoft, its version row and the ad group's record in each")
        << profileOf(ExportFormat::MsAdsBulk, TextEncoding::Utf8) << "a.csv"
        << kMsAdsHeader + "Format Version,,,,,,,,,,,,,,6.0,,,,,,\r\nAd Group,Active,,,m,m,,,,,,,,,,,,,,,\r\n";
}

void TestExportProfiles::splitExportRepeatsTheHeaderInEveryFile()
{
    QFETCH(ExportProfile, profile);
    QFETCH(QString, name);
    QFETCH(QString, header);
    profile.split = 10;
    QTemporaryDir dir;
    const ExportResult result = saveListExport(dir.filePath(name), listOfPhrases(25), profile, "m");
    QCOMPARE(result.outcome, SaveResult::Saved);
    QCOMPARE(result.filesWritten, 3);
    const QStringList paths = exportPaths(dir.filePath(name), profile, 25);
    const QList<int> lines = {10, 10, 5};
    for (int file = 0; file < 3; ++file) {
        const QByteArray content = contentOf(paths[file]);
        QVERIFY2(content.startsWith(header.toUtf8()), content.constData());
        QCOMPARE(content.count('\n') - header.count(u'\n'), lines[file]);
        QVERIFY(content.endsWith('\n'));
        QVERIFY(content.contains(QStringLiteral("p%1").arg(file * 10 + lines[file]).toUtf8()));
    }
    QCOMPARE(entriesOf(dir.path()).size(), 3);
}

// Each file creates every ad group it names before the group's first keyword, a group that
// goes on from the file before too: any file uploads on its own.
void TestExportProfiles::microsoftFilesCreateEachAdGroupBeforeItsKeywords()
{
    ExportProfile profile = profileOf(ExportFormat::MsAdsBulk, TextEncoding::Utf8Bom);
    profile.perAdgroup = 2;
    profile.split = 3;
    profile.bid = "0.5";
    QTemporaryDir dir;
    const QString path = dir.filePath("ms.csv");
    QCOMPARE(saveListExport(path, listOfPhrases(7), profile, "北京").filesWritten, 3);

    // Type, ad group and keyword of each record after the header and the version.
    const QList<QList<QStringList>> expected = {
        {{"Ad Group", "北京_001", ""},
         {"Keyword", "北京_001", "p1"},
         {"Keyword", "北京_001", "p2"},
         {"Ad Group", "北京_002", ""},
         {"Keyword", "北京_002", "p3"}},
        {{"Ad Group", "北京_002", ""},
         {"Keyword", "北京_002", "p4"},
         {"Ad Group", "北京_003", ""},
         {"Keyword", "北京_003", "p5"},
         {"Keyword", "北京_003", "p6"}},
        {{"Ad Group", "北京_004", ""}, {"Keyword", "北京_004", "p7"}},
    };
    const QStringList paths = exportPaths(path, profile, 7);
    for (qsizetype file = 0; file < paths.size(); ++file) {
        const QByteArray bytes = contentOf(paths[file]);
        QVERIFY(bytes.startsWith(kBom));
        const QString text = QString::fromUtf8(bytes.sliced(kBom.size()));
        DelimitedReader reader(text, u',');
        QList<QStringList> records;
        for (QStringList cells; reader.readRow(cells);)
            records.append(cells);
        QCOMPARE(records.size(), 2 + expected[file].size());
        QCOMPARE(records[0].join(u',') + "\r\n", kMsAdsHeader);
        QCOMPARE(records[1].value(0), "Format Version");
        for (qsizetype at = 0; at < expected[file].size(); ++at) {
            const QStringList &record = records[at + 2];
            QCOMPARE(record.size(), 21);
            QCOMPARE((QStringList{record[0], record[5], record[8]}), expected[file][at]);
            QCOMPARE(record[1], "Active");
            QCOMPARE(record[4], "北京");
            const bool adGroup = record[0] == u"Ad Group";
            QCOMPARE(record[9], adGroup ? "" : "Broad");
            QCOMPARE(record[10], adGroup ? "" : "0.5");
            if (adGroup)
                QCOMPARE(record.join(QString()), "Ad GroupActive北京" + record[5]);
        }
    }
}

void TestExportProfiles::formulaGuardWritesSpreadsheetText_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << ExportFormat::Csv << "a.csv";
    QTest::newRow("tsv") << ExportFormat::Tsv << "a.tsv";
}

// With the guard a spreadsheet shows each value as text: a quote before it, the whole quoted.
// Without it, off by default, the bytes are what they always were.
void TestExportProfiles::formulaGuardWritesSpreadsheetText()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, name);
    // As every csv and tsv was written before the guard.
    const QByteArray unguarded(
        "关键词\r\n=SUM(1)\r\n+86 手机\r\n-免费\r\n@手机\r\n手机=1\r\n\"=A1,\"\"B\"\"\"\r\n");
    const QString list = "1. =SUM(1)\n2. +86 手机\n3. -免费\n4. @手机\n5. 手机=1\n6. =A1,\"B\"\n";
    QTemporaryDir dir;
    ExportProfile profile = profileOf(format, TextEncoding::Utf8);
    QVERIFY(!profile.csvGuard);
    QCOMPARE(saveListExport(dir.filePath(name), list, profile, "").outcome, SaveResult::Saved);
    QCOMPARE(contentOf(dir.filePath(name)), unguarded);

    profile.csvGuard = true;
    QCOMPARE(saveListExport(dir.filePath(name), list, profile, "").outcome, SaveResult::Saved);
    const QString text = QString::fromUtf8(contentOf(dir.filePath(name)));
    QVERIFY2(text.contains("\"'=SUM(1)\"\r\n"), qPrintable(text));
    DelimitedReader reader(text, format == ExportFormat::Tsv ? u'\t' : u',');
    QStringList cells;
    QStringList column;
    while (reader.readRow(cells)) {
        QCOMPARE(cells.size(), 1);
        column.append(cells.first());
    }
    QCOMPARE(column,
             (QStringList{"关键词", "'=SUM(1)", "'+86 手机", "'-免费", "'@手机", "手机=1", "'=A1,\"B\""}));
}

void TestExportProfiles::exportIntoAPipeLeavesThePipe_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("txt") << ExportFormat::Txt;
    QTest::newRow("csv") << ExportFormat::Csv;
}

// The window's export into a FIFO writes into it: a rename would put a regular file there.
void TestExportProfiles::exportIntoAPipeLeavesThePipe()
{
    QFETCH(ExportFormat, format);
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess reader;
    reader.start("cat", {pipe});
    QVERIFY(reader.waitForStarted());
    const ExportResult result = saveListExport(pipe, u"1. a\n", profileOf(format, TextEncoding::Utf8), "m");
    QVERIFY(reader.waitForFinished());
    QCOMPARE(result.outcome, SaveResult::Saved);
    QCOMPARE(reader.readAllStandardOutput(),
             format == ExportFormat::Txt ? QByteArray("a\r\n") : QByteArray("关键词\r\na\r\n"));
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    QCOMPARE(entriesOf(dir.path()), QStringList()); // a FIFO is no file; no temporary one left
}

void TestExportProfiles::splitFailurePartWayKeepsTheFinishedFiles()
{
    QTemporaryDir dir;
    ExportProfile profile = profileOf(ExportFormat::Csv, TextEncoding::Utf8);
    profile.split = 10;
    const QStringList paths = exportPaths(dir.filePath("a.csv"), profile, 25);
    QVERIFY(writeFile(paths[0], "old 1"));
    QVERIFY(QDir().mkdir(paths[1])); // the second file cannot be written
    QVERIFY(writeFile(paths[2], "old 3"));
    const ExportResult result = saveListExport(dir.filePath("a.csv"), listOfPhrases(25), profile, "m");
    QCOMPARE(result.outcome, SaveResult::Failed);
    QCOMPARE(result.filesWritten, 1);
    QCOMPARE(result.failedPath, paths[1]);
    QVERIFY2(result.error.system.contains("directory", Qt::CaseInsensitive), qPrintable(result.error.system));
    QVERIFY(readFile(paths[0]).endsWith("p10\r\n"));
    QVERIFY(QFileInfo(paths[1]).isDir());
    QCOMPARE(readFile(paths[2]), QByteArray("old 3"));
    QCOMPARE(entriesOf(dir.path()), QStringList({"a_001.csv", "a_002.csv", "a_003.csv"}));
}

// Rows per file and per ad group, a row being a phrase in one match type: with as many rows
// as its match types, a keyword's rows stay in one file and one group; with fewer, one a file.
void TestExportProfiles::filesAndAdGroupsHoldAtMostTheirRows_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<int>("phrases");
    QTest::addColumn<QList<int>>("rowsPerFile");
    QTest::addColumn<QList<int>>("rowsPerGroup");
    const auto profile = [](ExportFormat format, QList<MatchType> match, qint64 split, qint64 perAdgroup) {
        ExportProfile p = profileOf(format, TextEncoding::Utf8, match);
        p.split = split;
        p.perAdgroup = perAdgroup;
        return p;
    };
    const QList<MatchType> broadExact{MatchType::Broad, MatchType::Exact};
    QTest::newRow("google, broad and exact, 5 a file, 3 a group")
        << profile(ExportFormat::GoogleEditor, broadExact, 5, 3) << 7 << QList<int>{4, 4, 4, 2}
        << QList<int>{2, 2, 2, 2, 2, 2, 2};
    QTest::newRow("google, broad and exact, 6 a file, 4 a group")
        << profile(ExportFormat::GoogleEditor, broadExact, 6, 4) << 7 << QList<int>{6, 6, 2}
        << QList<int>{4, 4, 4, 2};
    QTest::newRow("google, broad and exact, a row a file and a group")
        << profile(ExportFormat::GoogleEditor, broadExact, 1, 1) << 2 << QList<int>{1, 1, 1, 1}
        << QList<int>{1, 1, 1, 1};
    QTest::newRow("baidu, one match type, 3 a file, 2 a unit")
        << profile(ExportFormat::CnBulk, {MatchType::Exact}, 3, 2) << 7 << QList<int>{3, 3, 1}
        << QList<int>{2, 2, 2, 1};
    QTest::newRow("csv, three match types, 10 a file")
        << profile(ExportFormat::Csv, {MatchType::Broad, MatchType::Phrase, MatchType::Exact}, 10, 0) << 4
        << QList<int>{9, 3} << QList<int>{};
}

void TestExportProfiles::filesAndAdGroupsHoldAtMostTheirRows()
{
    QFETCH(ExportProfile, profile);
    QFETCH(int, phrases);
    QFETCH(QList<int>, rowsPerFile);
    QFETCH(QList<int>, rowsPerGroup);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.csv");
    QCOMPARE(saveListExport(path, listOfPhrases(phrases), profile, "m").outcome, SaveResult::Saved);
    const int adGroupColumn = profile.format == ExportFormat::Csv ? -1 : 1;
    QList<int> fileRows;
    QList<QString> groups;
    QMap<QString, int> groupRows;
    QMap<QString, QSet<QString>> filesOfKeyword;
    QMap<QString, QSet<QString>> groupsOfKeyword;
    for (const QString &file : exportPaths(path, profile, phrases)) {
        const QList<QStringList> rows = csvRows(file).sliced(1); // after the header
        fileRows.append(int(rows.size()));
        for (const QStringList &row : rows) {
            const QString keyword = row[adGroupColumn < 0 ? 0 : 2];
            filesOfKeyword[keyword].insert(file);
            if (adGroupColumn < 0)
                continue;
            const QString group = row[adGroupColumn];
            if (!groups.contains(group))
                groups.append(group);
            ++groupRows[group];
            groupsOfKeyword[keyword].insert(group);
        }
    }
    QCOMPARE(fileRows, rowsPerFile);
    QList<int> sizes;
    for (const QString &group : groups)
        sizes.append(groupRows[group]);
    QCOMPARE(sizes, rowsPerGroup);
    for (qsizetype i = 0; i < groups.size(); ++i)
        QCOMPARE(groups[i], QStringLiteral("m_%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    if (profile.split >= rowsPerPhrase(profile)) {
        for (const QSet<QString> &files : std::as_const(filesOfKeyword))
            QCOMPARE(files.size(), 1);
    }
    if (profile.perAdgroup >= rowsPerPhrase(profile)) {
        for (const QSet<QString> &keywordGroups : std::as_const(groupsOfKeyword))
            QCOMPARE(keywordGroups.size(), 1);
    }
}

// Runs of one main keyword fill its groups in turn; another main keyword numbers its own, and
// a name given for all makes them share.
void TestExportProfiles::adGroupsGoOnAcrossRunsOfOneName()
{
    ExportProfile profile = profileOf(ExportFormat::GoogleEditor, TextEncoding::Utf8);
    profile.perAdgroup = 4;
    const QStringList keywords{"a", "b", "c"};
    const QList<RunPhrases> runs = {
        {"北京", keywords, 1}, {"北京", keywords, 2}, {"上海", keywords, 1}, {"北京", keywords, 3}};
    const auto groupsWritten = [&runs](const ExportProfile &writing) {
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        RunWriter writer(output, writing, runs);
        bool written = writer.open();
        while (written && writer.produced() < writer.total())
            written = writer.takeNext(kNoCharacterLimit).has_value();
        written = written && writer.finish();
        QStringList groups;
        const QString text = QString::fromUtf8(output.data());
        DelimitedReader reader(text, u',');
        QStringList cells;
        reader.readRow(cells); // the header
        while (reader.readRow(cells))
            groups.append(cells[0] + u'/' + cells[1]);
        return written ? groups : QStringList{"not written"};
    };
    QCOMPARE(
        groupsWritten(profile),
        QStringList({"北京/北京_001", "北京/北京_001", "北京/北京_001", "北京/北京_001", "北京/北京_002",
                     "北京/北京_002", "上海/上海_001", "上海/上海_001", "上海/上海_001", "北京/北京_002"}));
    profile.campaign = "C";
    profile.adgroup = "G";
    QCOMPARE(groupsWritten(profile), QStringList({"C/G_001", "C/G_001", "C/G_001", "C/G_001", "C/G_002",
                                                  "C/G_002", "C/G_002", "C/G_002", "C/G_003", "C/G_003"}));
}

void TestExportProfiles::staleSplitPartsGoOnceTheNewOnesAreWritten_data()
{
    QTest::addColumn<qint64>("split");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("removed");
    const QStringList sixParts{"a_001.csv", "a_002.csv", "a_003.csv", "a_004.csv", "a_005.csv", "a_006.csv"};
    QTest::newRow("three parts after six")
        << 10LL << sixParts << QStringList{"a_004.csv", "a_005.csv", "a_006.csv"};
    QTest::newRow("one part after six")
        << 100LL << sixParts << QStringList{"a_002.csv", "a_003.csv", "a_004.csv", "a_005.csv", "a_006.csv"};
    QTest::newRow("gaps among the old parts")
        << 10LL << QStringList{"a_005.csv", "a_999.csv"} << QStringList{"a_005.csv", "a_999.csv"};
    QTest::newRow("only this naming")
        << 10LL << QStringList{"a_2024.csv",    "a_0004.csv", "a_04.csv",  "a_004.txt",
                               "a_004.csv.bak", "b_004.csv",  "a_00x.csv", "a.csv"}
        << QStringList{};
    QTest::newRow("no split, no parts") << 0LL << sixParts << QStringList{};
}

void TestExportProfiles::staleSplitPartsGoOnceTheNewOnesAreWritten()
{
    QFETCH(qint64, split);
    QFETCH(QStringList, before);
    QFETCH(QStringList, removed);
    QTemporaryDir dir;
    for (const QString &name : before)
        QVERIFY(writeFile(dir.filePath(name), "old"));
    ExportProfile profile = profileOf(ExportFormat::Csv, TextEncoding::Utf8);
    profile.split = split;
    const QString path = dir.filePath("a.csv");
    QStringList removedPaths;
    for (const QString &name : removed)
        removedPaths.append(dir.filePath(name));
    QCOMPARE(staleExportParts(path, profile, 25, exportFileCount(profile, 25)), removedPaths);

    const ExportResult result = saveListExport(path, listOfPhrases(25), profile, "m");
    QCOMPARE(result.outcome, SaveResult::Saved);
    QCOMPARE(result.removedParts, removedPaths);
    QCOMPARE(result.staleLeft, QStringList());
    QStringList after = before;
    for (const QString &written : exportPaths(path, profile, 25))
        after.append(QFileInfo(written).fileName());
    for (const QString &name : removed)
        after.removeAll(name);
    after.removeDuplicates();
    after.sort();
    QCOMPARE(entriesOf(dir.path()), after);
}

// A split that fails part-way leaves the parts of the earlier one beyond it, as an
// interrupted run does.
void TestExportProfiles::failedSplitLeavesTheStaleParts()
{
    QTemporaryDir dir;
    ExportProfile profile = profileOf(ExportFormat::Csv, TextEncoding::Utf8);
    profile.split = 10;
    for (const char *name : {"a_004.csv", "a_005.csv"})
        QVERIFY(writeFile(dir.filePath(name), "old"));
    QVERIFY(QDir().mkdir(dir.filePath("a_003.csv"))); // the last part cannot be written
    const ExportResult failed = saveListExport(dir.filePath("a.csv"), listOfPhrases(25), profile, "m");
    QCOMPARE(failed.outcome, SaveResult::Failed);
    QCOMPARE(failed.removedParts, QStringList());
    QCOMPARE(entriesOf(dir.path()),
             QStringList({"a_001.csv", "a_002.csv", "a_003.csv", "a_004.csv", "a_005.csv"}));
    QCOMPARE(readFile(dir.filePath("a_004.csv")), QByteArray("old"));

    const ExportResult taken = writeWholeRun({"m", {"a", "b", "c"}, 1}, profile, dir.filePath("a.csv"),
                                             [](qint64, qint64) { return false; });
    QCOMPARE(taken.outcome, SaveResult::Failed);
    QCOMPARE(readFile(dir.filePath("a_005.csv")), QByteArray("old"));
}

void TestExportProfiles::deviceFailuresStopTheTextWithTheirReason()
{
    KeywordTable table(profileOf(ExportFormat::Csv, TextEncoding::Utf8), "m", 20000);
    const auto writeAll = [&table](QIODevice &device) {
        DelimitedText text(device, ExportFormat::Csv, TextEncoding::Utf8, LineEnd::CrLf);
        bool written = text.begin(table.headerRows());
        for (int i = 0; i < 20000 && written; ++i)
            table.rowsOf(QStringLiteral("手机, %1").arg(i),
                         [&](const TableRow &row) { written = written && text.row(row); });
        return std::pair(written && text.end(), text.error().system);
    };
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    QVERIFY(writeAll(whole).first);

    FailingDevice shortWrites({.bytesPerWrite = 7});
    QVERIFY(writeAll(shortWrites).first);
    QCOMPARE(shortWrites.taken(), whole.data());

    FailingDevice full({.capacity = 1000});
    const auto [written, reason] = writeAll(full);
    QVERIFY(!written);
    QCOMPARE(reason, FailingDevice::fullReason());
    QCOMPARE(full.taken(), whole.data().left(1000));
    QCOMPARE(full.writesAfterFailure(), 0);
}

void TestExportProfiles::failedExportLeavesTheOldFileAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    for (const char *name : {"a.txt", "a.csv", "a.xlsx"}) {
        QTest::addRow("%s, file larger than the process may write", name) << name << "size limit"
                                                                          << "File too large";
        QTest::addRow("%s, folder does not exist", name) << name << "missing folder"
                                                         << "No such file or directory";
        QTest::addRow("%s, read-only disk (root only)", name)
            << name << "read-only disk"
            << (QString(name).endsWith("xlsx") ? "Read-only file system" : "not writable");
    }
}

void TestExportProfiles::failedExportLeavesTheOldFileAlone()
{
    QFETCH(QString, name);
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QTemporaryDir ownFolder;
    std::optional<ScratchDisk> disk;
    if (fault == "read-only disk" && !disk.emplace(QStringLiteral("256k")).mounted())
        QSKIP("needs root to mount a small tmpfs");
    const QString folder = disk ? disk->path() : ownFolder.path();
    const QString path = folder + (fault == "missing folder" ? "/missing/" : "/") + name;
    if (fault != "missing folder")
        QVERIFY(writeFile(path, "old"));
    if (disk)
        QVERIFY(disk->makeReadOnly());
    const QStringList before = entriesOf(folder);
    const ExportProfile profile = profileOf(name.endsWith("txt")   ? ExportFormat::Txt
                                            : name.endsWith("csv") ? ExportFormat::Csv
                                                                   : ExportFormat::Xlsx,
                                            TextEncoding::Utf8);
    std::optional<FileSizeLimit> limit;
    if (fault == "size limit")
        QVERIFY(limit.emplace(1024).applied());
    const ExportResult result = saveListExport(path, listOfPhrases(20000), profile, "m");
    limit.reset();
    QCOMPARE(result.outcome, SaveResult::Failed);
    QCOMPARE(result.failedPath, path);
    const QString said = saveErrorText(result.error, true);
    QVERIFY2(said.contains(reason, Qt::CaseInsensitive), qPrintable(said));
    QCOMPARE(entriesOf(folder), before);
    QCOMPARE(readFile(path), fault == "missing folder" ? QByteArray("<no file>") : QByteArray("old"));
}

void TestExportProfiles::streamedRunsWriteWhatTheListExportWrites_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << profileOf(ExportFormat::Csv, TextEncoding::Utf8Bom) << "r.csv";
    QTest::newRow("xlsx") << profileOf(ExportFormat::Xlsx, TextEncoding::Utf8) << "r.xlsx";
    QTest::newRow("utf-16 text") << profileOf(ExportFormat::Txt, TextEncoding::Utf16LeBom) << "r.txt";
    QTest::newRow("google editor, two types")
        << profileOf(ExportFormat::GoogleEditor, TextEncoding::Utf8, {MatchType::Broad, MatchType::Exact})
        << "r.csv";
    ExportProfile split = profileOf(ExportFormat::Csv, TextEncoding::Utf8);
    split.split = 7;
    QTest::newRow("csv in files of 7") << split << "r.csv";
    split.format = ExportFormat::Xlsx;
    QTest::newRow("xlsx in files of 7") << split << "r.xlsx";
}

// Scheme two on eight keywords (28 phrases), taken in pieces of a few characters so phrases
// fall on both sides of every piece's edge.
void TestExportProfiles::streamedRunsWriteWhatTheListExportWrites()
{
    QFETCH(ExportProfile, profile);
    QFETCH(QString, name);
    const RunPhrases run{.mainKeyword = "手机",
                         .keywords = {"a", "价格", "c d", "e,f", "g", "h", "😀", "j"},
                         .wordsPerPhrase = 2};
    PhraseGenerator numbered(run.mainKeyword, run.keywords, 2);
    const QString list = numbered.buildAll();
    QTemporaryDir listDir;
    QTemporaryDir runDir;
    QCOMPARE(saveListExport(listDir.filePath(name), list, profile, run.mainKeyword).outcome,
             SaveResult::Saved);

    const std::unique_ptr<RunWriter> sink = makeRunWriter(run, profile, runDir.filePath(name));
    QVERIFY(sink->open());
    while (sink->produced() < sink->total())
        QVERIFY(sink->takeNext(12));
    QVERIFY(sink->finish());

    QCOMPARE(entriesOf(runDir.path()), entriesOf(listDir.path()));
    for (const QString &file : entriesOf(listDir.path()))
        QCOMPARE(contentOf(runDir.filePath(file)), contentOf(listDir.filePath(file)));
}

void TestExportProfiles::takenBackRunsLeaveNoFile_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<QString>("name");
    QTest::newRow("txt, the fast way") << ExportProfile() << "r.txt";
    QTest::newRow("csv") << profileOf(ExportFormat::Csv, TextEncoding::Utf8Bom) << "r.csv";
    QTest::newRow("xlsx") << profileOf(ExportFormat::Xlsx, TextEncoding::Utf8) << "r.xlsx";
}

void TestExportProfiles::takenBackRunsLeaveNoFile()
{
    QFETCH(ExportProfile, profile);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, "old"));
    const RunPhrases run{.mainKeyword = "m", .keywords = {"a", "b", "c", "d", "e"}, .wordsPerPhrase = 2};
    const std::unique_ptr<RunWriter> sink = makeRunWriter(run, profile, path);
    QVERIFY(sink->open());
    QVERIFY(sink->takeNext(8));
    QVERIFY(sink->produced() < sink->total());
    QVERIFY(sink->takeBack(kNoCharacterLimit));
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(entriesOf(dir.path()), QStringList{name});

    int pieces = 0;
    const ExportResult stopped =
        writeWholeRun(run, profile, path, [&](qint64, qint64) { return ++pieces < 1; });
    QCOMPARE(stopped.outcome, SaveResult::Failed);
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(entriesOf(dir.path()), QStringList{name});
}

void TestExportProfiles::runsWriteTheSameToADeviceAndToAFile_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("txt, the fast way") << profileOf(ExportFormat::Txt, TextEncoding::Utf8Bom) << false;
    QTest::newRow("txt, numbered") << profileOf(ExportFormat::Txt, TextEncoding::Gb18030) << true;
    QTest::newRow("txt, match types")
        << profileOf(ExportFormat::Txt, TextEncoding::Utf8, {MatchType::Exact}) << false;
    QTest::newRow("txt, utf-16") << profileOf(ExportFormat::Txt, TextEncoding::Utf16LeBom) << false;
    QTest::newRow("csv") << profileOf(ExportFormat::Csv, TextEncoding::Utf8Bom, {MatchType::Broad}) << false;
    QTest::newRow("msads-bulk") << profileOf(ExportFormat::MsAdsBulk, TextEncoding::Utf8) << false;
}

// Two main keywords, two schemes each, one after another: a device takes the same bytes as a
// file, the header once.
void TestExportProfiles::runsWriteTheSameToADeviceAndToAFile()
{
    QFETCH(ExportProfile, profile);
    QFETCH(bool, numbered);
    QList<RunPhrases> runs;
    for (const QString main : {"手机", "电脑"}) {
        for (int k : {2, 1})
            runs.append({.mainKeyword = main, .keywords = {"价格", "a,b", "c"}, .wordsPerPhrase = k});
    }
    const RunWriterOptions options{.numbered = numbered};
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath("runs");
    RunWriter toDevice(device, profile, runs, options);
    RunWriter toFile(path, profile, runs, options);
    for (RunWriter *writer : {&toDevice, &toFile}) {
        QVERIFY(writer->open());
        QCOMPARE(writer->total(), 12);
        while (writer->produced() < writer->total())
            QVERIFY(writer->takeNext(5));
        QVERIFY(writer->finish());
    }
    QCOMPARE(device.data(), readFile(path));
    QVERIFY(device.data().size() > 12 * 3);
    QCOMPARE(device.data().contains("\r\n12. "), numbered);
}

void TestExportProfiles::valuesAreCheckedByThePlatformsLimits_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("bid");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("adgroup");
    QTest::addColumn<int>("fault"); // of the one value given
    const auto row = [](const char *name, ExportFormat format, const QString &bid, const QString &url,
                        const QString &adgroup, ValueFault fault) {
        QTest::newRow(name) << format << bid << url << adgroup << int(fault);
    };
    row("bid of letters", ExportFormat::GoogleEditor, "abc", {}, {}, ValueFault::NotPositiveDecimal);
    row("bid with a currency sign", ExportFormat::GoogleEditor, "￥1.5", {}, {},
        ValueFault::NotPositiveDecimal);
    row("negative bid", ExportFormat::GoogleEditor, "-1", {}, {}, ValueFault::NotPositiveDecimal);
    row("zero bid", ExportFormat::GoogleEditor, "0", {}, {}, ValueFault::NotPositiveDecimal);
    row("three decimals", ExportFormat::GoogleEditor, "0.125", {}, {}, ValueFault::NotPositiveDecimal);
    row("smallest bid", ExportFormat::CnBulk, "0.01", {}, {}, ValueFault::None);
    row("largest baidu bid", ExportFormat::CnBulk, "999.99", {}, {}, ValueFault::None);
    row("beyond baidu", ExportFormat::CnBulk, "1000", {}, {}, ValueFault::OutOfRange);
    row("largest microsoft bid", ExportFormat::MsAdsBulk, "1000.00", {}, {}, ValueFault::None);
    row("beyond microsoft", ExportFormat::MsAdsBulk, "1000.01", {}, {}, ValueFault::OutOfRange);
    row("address without a scheme", ExportFormat::MsAdsBulk, {}, "www.example.com", {},
        ValueFault::NotWebAddress);
    row("address without a host", ExportFormat::MsAdsBulk, {}, "http://", {}, ValueFault::NotWebAddress);
    row("mail address", ExportFormat::MsAdsBulk, {}, "mailto:a@example.com", {}, ValueFault::NotWebAddress);
    row("web address", ExportFormat::MsAdsBulk, {}, "https://例子.cn/a?b=1", {}, ValueFault::None);
    row("name with a line break", ExportFormat::Txt, {}, {}, "a\nb", ValueFault::ControlCharacter);
    row("baidu unit of 30 bytes", ExportFormat::CnBulk, {}, {}, "北京朝阳区手机维修服务中心官方",
        ValueFault::None);
    row("baidu unit of 31 bytes", ExportFormat::CnBulk, {}, {}, "北京朝阳区手机维修服务中心官方a",
        ValueFault::TooLong);
    row("microsoft ad group of 256", ExportFormat::MsAdsBulk, {}, {}, QString(256, u'a'), ValueFault::None);
    row("microsoft ad group of 257", ExportFormat::MsAdsBulk, {}, {}, QString(257, u'a'),
        ValueFault::TooLong);
    row("google ad group of 256", ExportFormat::GoogleEditor, {}, {}, QString(256, u'a'),
        ValueFault::TooLong);
}

void TestExportProfiles::valuesAreCheckedByThePlatformsLimits()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, bid);
    QFETCH(QString, url);
    QFETCH(QString, adgroup);
    QFETCH(int, fault);
    ExportProfile profile;
    profile.format = format;
    profile.bid = bid;
    profile.url = url;
    profile.adgroup = adgroup;
    const ProfileFaults faults = faultsOf(profile);
    const ValueFault found = !bid.isEmpty() ? faults.bid : !url.isEmpty() ? faults.url : faults.adgroup;
    QCOMPARE(int(found), fault);
    QCOMPARE(faults.any(), ValueFault(fault) != ValueFault::None);
}

QTEST_GUILESS_MAIN(TestExportProfiles)
#include "tst_ExportProfiles.moc"

/*
 * Checks the text that the wording functions produce for every code the core reports: import
 * failures, keyword problems, save errors, group faults, counts, tidy reports, run summaries,
 * ad-group limits and export outcomes. The expected strings are compared exactly, so punctuation,
 * full-width marks and digit grouping are all part of what is tested. Functions called without a
 * language flag give the window's Chinese. The command-line test also calls them with false, whose
 * text must hold no Chinese, and with true, whose text must equal the default. Helpers build one
 * sample value per enumerator up to the kLast constants, so those loops also cover codes that have
 * no data row.
 */
#include "Wording.h"
#include "cli/CliWording.h"

#include <QRegularExpression>
#include <QTest>

using namespace tarvique;

// Both types are used as QTest column types, which needs them registered as metatypes.
Q_DECLARE_METATYPE(tarvique::ImportReason)
Q_DECLARE_METATYPE(tarvique::Problem)

namespace {

// Every code with the numbers and texts its wording takes.
QList<ImportResult> everyImportFailure()
{
    QList<ImportResult> failures;
    // Reasons run from Missing to kLastImportReason, so this relies on their values being
    // consecutive.
    for (int reason = int(ImportReason::Missing); reason <= int(kLastImportReason); ++reason) {
        ImportResult failure;
        failure.reason = ImportReason(reason);
        // Each failure gets every field some wording uses. 65 MiB gives the "65.0 MB" of the
        // too-large row. Column 2 with a two-cell first row gives "no column 3, the file has only
        // 2 columns", so the column is counted from zero when shown and the column count comes
        // from firstRow.
        failure.size = 65 * 1024 * 1024;
        failure.detail = QStringLiteral("Input/output error");
        failure.column = 2;
        failure.firstRow = QStringList{"关键词", "出价"};
        failures.append(failure);
    }
    return failures;
}

QList<Problem> everyProblem()
{
    QList<Problem> problems;
    // Codes run from 0 to kLastProblemCode. The fields give limit 40, actual 45, the character "!"
    // and the encoding GBK.
    for (int code = 0; code <= int(kLastProblemCode); ++code)
        problems.append({ProblemCode(code), 40, 45, QStringLiteral("!"), "GBK"});
    return problems;
}

bool holdsChinese(const QString &text)
{
    // Any character from U+3000 to U+9FFF or from U+FF00 to U+FFEF counts, so full-width
    // punctuation counts as Chinese as well. The expression is static, so it is compiled once.
    static const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(han);
}

} // namespace

// The window speaks Chinese, as it always has; the command-line tool speaks the same
// Chinese, or English, for every code the core reports.
class TestWording : public QObject
{
    Q_OBJECT

private slots:
    void windowWordsImportFailuresInChinese_data();
    void windowWordsImportFailuresInChinese();
    void windowWordsProblemsInChinese_data();
    void windowWordsProblemsInChinese();
    void windowWordsSaveFailuresAsTheyWere();
    void problemListCopiesAsTsv();
    void tidyReportSaysWhatChanged();
    void windowWordsGroupFaultsInChinese_data();
    void windowWordsGroupFaultsInChinese();
    void groupCountSaysExactOrAtMost();
    void runSummarySaysWhatBreaksTheRules_data();
    void runSummarySaysWhatBreaksTheRules();
    void adgroupLimitIsAFileProblem_data();
    void adgroupLimitIsAFileProblem();
    void exportIsToldByRowsAndFiles_data();
    void exportIsToldByRowsAndFiles();
    void commandLineWordsEveryCodeInBothLanguages();
};

void TestWording::windowWordsImportFailuresInChinese_data()
{
    QTest::addColumn<ImportReason>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << ImportReason::Missing << "文件不存在。";
    QTest::newRow("folder") << ImportReason::Folder << "这是一个文件夹，不是文件。";
    QTest::newRow("pipe") << ImportReason::Pipe << "这是一个命名管道（FIFO），不是普通文件。";
    QTest::newRow("device") << ImportReason::Device << "这是一个设备文件，不是普通文件。";
    QTest::newRow("socket") << ImportReason::Socket << "这是一个套接字，不是普通文件。";
    QTest::newRow("no permission") << ImportReason::NoPermission << "没有读取此文件的权限。";
    // A system failure shows the detail text unchanged.
    QTest::newRow("system") << ImportReason::SystemFailure << "Input/output error";
    QTest::newRow("text too large") << ImportReason::TextTooLarge
                                    << "文件过大（65.0 MB），最多可导入 64 MB，请拆分后导入。";
    QTest::newRow("workbook too large")
        << ImportReason::WorkbookTooLarge << "工作簿过大（解压后超过 200 MB），无法导入。";
    QTest::newRow("workbook text too large")
        << ImportReason::WorkbookTextTooLarge << "工作簿单元格中的文字合计超过 200 MB，无法导入。";
    QTest::newRow("not a workbook") << ImportReason::NotAWorkbook << "不是有效的 Excel 工作簿（.xlsx）文件。";
    QTest::newRow("binary") << ImportReason::BinaryData << "文件含有二进制数据，不是文本文件。";
    QTest::newRow("no keywords") << ImportReason::NoKeywords << "文件中没有可导入的关键词。";
    QTest::newRow("xls") << ImportReason::Xls << "不支持 .xls 格式，请在 Excel 中另存为 .xlsx 或 .csv。";
    QTest::newRow("encrypted") << ImportReason::Encrypted
                               << "工作簿设有打开密码，请在 Excel 中取消密码后再导入。";
    QTest::newRow("undetected encoding") << ImportReason::UndetectedEncoding << "无法确定文件的编码。";
    QTest::newRow("unknown encoding")
        << ImportReason::UnknownEncodingName << "不认识的编码：Input/output error";
    QTest::newRow("no such column") << ImportReason::NoSuchColumn << "没有第 3 列：文件只有 2 列。";
}

void TestWording::windowWordsImportFailuresInChinese()
{
    QFETCH(ImportReason, reason);
    QFETCH(QString, text);
    // This assumes Missing has the value 1, so reason n sits at index n - 1. The comparison of
    // reason catches any mismatch.
    ImportResult failure = everyImportFailure().at(int(reason) - 1);
    QCOMPARE(failure.reason, reason);
    QCOMPARE(importFailureText(failure), text);
}

void TestWording::windowWordsProblemsInChinese_data()
{
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << Problem{ProblemCode::Empty} << "为空";
    QTest::newRow("blank") << Problem{ProblemCode::BlankAtEnds} << "首尾有空格";
    // The byte limit is 40 with 41 counted. The wording notes that a Chinese character counts as
    // 2.
    QTest::newRow("bytes") << Problem{ProblemCode::TooManyBytes, 40, 41}
                           << "超过 40 字节（汉字计 2，当前 41）";
    QTest::newRow("characters") << Problem{ProblemCode::TooManyCharacters, 80, 84}
                                << "超过 80 个字符（当前 84）";
    QTest::newRow("words") << Problem{ProblemCode::TooManyWords, 10, 11} << "超过 10 个词（当前 11）";
    QTest::newRow("control") << Problem{ProblemCode::ControlCharacter} << "含控制字符";
    QTest::newRow("forbidden") << Problem{.code = ProblemCode::ForbiddenCharacter, .character = "!"}
                               << "含不允许的字符“!”";
    QTest::newRow("match symbol") << Problem{.code = ProblemCode::MatchSymbol, .character = "["}
                                  << "含匹配符号“[”";
    QTest::newRow("unencodable") << Problem{.code = ProblemCode::Unencodable,
                                            .character = "😀",
                                            .encoding = "GBK"}
                                 << "含 GBK 无法表示的字符“😀”";
    QTest::newRow("formula start") << Problem{.code = ProblemCode::FormulaStart, .character = "="}
                                   << "以 = 开头，表格软件会当作公式";
    // A tab or a carriage return is named in words rather than shown, because neither is visible.
    QTest::newRow("formula start with a tab") << Problem{.code = ProblemCode::FormulaStart, .character = "\t"}
                                              << "以制表符开头，表格软件会当作公式";
    QTest::newRow("formula start with a carriage return")
        << Problem{.code = ProblemCode::FormulaStart, .character = "\r"}
        << "以回车符开头，表格软件会当作公式";
}

void TestWording::windowWordsProblemsInChinese()
{
    QFETCH(Problem, problem);
    QFETCH(QString, text);
    QCOMPARE(problemText(problem), text);
}

void TestWording::windowWordsSaveFailuresAsTheyWere()
{
    QCOMPARE(saveErrorText({.reason = SaveError::Refused}), QString("写入被拒绝，原因未知"));
    QCOMPARE(saveErrorText({.reason = SaveError::NoTemporaryFile, .folder = "/d", .target = "/d/a.txt"}),
             QString("无法在文件夹 /d 中创建临时文件，不能安全替换 /d/a.txt。请保存到其他位置。"));
    QCOMPARE(saveErrorText({.reason = SaveError::CellTooLong, .line = 3}),
             QString("单元格超过 Excel 的 32,767 个字符"));
    // The library message comes first, then the system message, joined by a full-width colon.
    QCOMPARE(
        saveErrorText({.reason = SaveError::Library, .system = "File too large", .library = "zip error"}),
        QString("zip error：File too large"));
    QCOMPARE(unencodablePartText({UnencodablePart::Keyword, "😀"}), QString("副关键词“😀”"));
}

void TestWording::problemListCopiesAsTsv()
{
    const QList<CheckProblem> problems{
        {3, "手机 a!", {{.code = ProblemCode::ForbiddenCharacter, .character = "!"}}},
        {9, "", {{ProblemCode::Empty}}}};
    // A header row, then one row per problem, with fields separated by tabs and rows ended by
    // CRLF. The empty keyword of row 9 leaves its field empty.
    QCOMPARE(problemsTsv({}, problems),
             "行号\t关键词\t原因\r\n3\t手机 a!\t含不允许的字符“!”\r\n9\t\t为空\r\n");
    // A text given in place of problems produces a single row that holds only that reason, with
    // empty line and keyword fields.
    QCOMPARE(problemsTsv("太多", {}), "行号\t关键词\t原因\r\n\t\t太多\r\n");
    const Problems two{{ProblemCode::BlankAtEnds}, {ProblemCode::TooManyCharacters, 80, 84}};
    // Several reasons are joined by a full-width semicolon, in the order given.
    QCOMPARE(reasonsText(two), "首尾有空格；超过 80 个字符（当前 84）");
}

void TestWording::windowWordsGroupFaultsInChinese_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << int(GroupFault::None) << "";
    QTest::newRow("no groups") << int(GroupFault::NoGroups) << "还没有组";
    QTest::newRow("too many") << int(GroupFault::TooManyGroups) << "组“地域”超出了 6 组的上限";
    QTest::newRow("empty group") << int(GroupFault::EmptyGroup) << "组“地域”没有关键词";
    QTest::newRow("duplicate name") << int(GroupFault::DuplicateName) << "组名“地域”重复";
    QTest::newRow("unknown group") << int(GroupFault::UnknownGroup) << "组合顺序中的“地域”不是任何一组的名称";
    QTest::newRow("empty pattern") << int(GroupFault::EmptyPattern) << "有一个组合顺序是空的";
}

void TestWording::windowWordsGroupFaultsInChinese()
{
    QFETCH(int, fault);
    QFETCH(QString, text);
    // Each fault is worded with the group name 地域 put into it. GroupFault::None gives empty text.
    QCOMPARE(groupFaultText({GroupFault(fault), QStringLiteral("地域")}), text);
}

void TestWording::groupCountSaysExactOrAtMost()
{
    QCOMPARE(groupCountText({.phrases = 1'000'000}), QStringLiteral("将生成 1,000,000 行"));
    // exact = false switches the wording from "will generate" to "at most".
    QCOMPARE(groupCountText({.phrases = 12, .exact = false}), QStringLiteral("最多 12 行"));
}

void TestWording::tidyReportSaysWhatChanged()
{
    const TidyReport report{.trimmed = 1, .collapsed = 1, .halfWidth = 1, .blankDropped = 2, .duplicates = 2};
    QCOMPARE(tidyReportText(report),
             "整理完成：去除首尾空白 1 行，合并空白 1 行，全角转半角 1 行，删除空行 2 行，删除重复 2 行。");
    // A report with all counts at zero gives a single sentence instead of the list of counts.
    QCOMPARE(tidyReportText({}), "副关键词无需整理。");
}

void TestWording::runSummarySaysWhatBreaksTheRules_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("join");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("summary");
    const QStringList cities{"北京", "上海", "广州", "深圳", "哈尔滨市道里区"};
    // 手机价格 and a blank take 9 bytes: a keyword of 16 Chinese characters passes 40.
    QTest::newRow("baidu, length alone") << int(Platform::Baidu) << int(JoinMode::Blank)
                                         << QStringList{"北京北京北京北京北京北京北京北京", "上海", "广州"}
                                         << "将生成 3 行，其中 1 行超过百度 40 字节的上限。";
    // Each city joined to the main keyword stays under 40 bytes, so all five rows pass.
    QTest::newRow("baidu, all fit") << int(Platform::Baidu) << int(JoinMode::Blank) << cities
                                    << "将生成 5 行，全部符合百度的要求。";
    QTest::newRow("baidu, not only length")
        << int(Platform::Baidu) << int(JoinMode::Blank)
        << QStringList{"北京北京北京北京北京北京北京北京", "上海😀", "广州"}
        << "将生成 3 行，其中 2 行不符合百度的要求。";
    QTest::newRow("google, a forbidden character")
        << int(Platform::Google) << int(JoinMode::Blank) << QStringList{"a!", "b", "c"}
        << "将生成 3 行，其中 1 行不符合 Google Ads 的要求。";
    // With the same long keyword, smart join finds every row within the rules. Adding no blank
    // would give 32 + 8 = 40 bytes, exactly at the limit.
    QTest::newRow("smart join, exact") << int(Platform::Baidu) << int(JoinMode::Smart)
                                       << QStringList{"北京北京北京北京北京北京北京北京", "上海", "广州"}
                                       << "将生成 3 行，全部符合百度的要求。";
    // Half a surrogate pair may join the next part's half into one character: a bound.
    QTest::newRow("smart join, a bound") << int(Platform::Baidu) << int(JoinMode::Smart)
                                         << QStringList{QString(18, u'词') + QChar(0xD83D), "上海"}
                                         << "将生成 2 行，其中最多 1 行超过百度 40 字节的上限。";
}

void TestWording::runSummarySaysWhatBreaksTheRules()
{
    QFETCH(int, platform);
    QFETCH(int, join);
    QFETCH(QStringList, keywords);
    QFETCH(QString, summary);
    // Arguments: the main keyword 手机价格, the secondary keywords, 1, and the join mode, then the
    // platform's default rules and the GBK encoding with false.
    const std::optional<RunCheckSummary> said =
        runCheckSummary({"手机价格", keywords, 1, JoinMode(join)},
                        PlatformRules::defaults(Platform(platform)), {"GBK", false});
    // The optional must hold a summary for all of these inputs.
    QVERIFY(said);
    QCOMPARE(runCheckSummaryText(*said), summary);
}

void TestWording::adgroupLimitIsAFileProblem_data()
{
    // Columns: the rows allowed per ad group (0 means no limit set), the number of match types,
    // and the phrase count.
    QTest::addColumn<qint64>("perAdgroup");
    QTest::addColumn<int>("matchTypes");
    QTest::addColumn<qint64>("phrases");
    QTest::addColumn<QString>("problem");
    QTest::newRow("at the limit") << qint64(0) << 0 << qint64(5000) << "";
    QTest::newRow("one past, no groups") << qint64(0) << 0 << qint64(5001)
                                         << "共 5,001 行将写入同一个推广单元，超过上限（百度每个推广单元最多 "
                                            "5,000 个关键词）；可在“选项 › 导出”中设置“每个单元最多 N 行”。";
    // Two match types give two rows per phrase, so 2,501 phrases make 5,002 rows, two past the
    // limit.
    QTest::newRow("match types make rows")
        << qint64(0) << 2 << qint64(2501)
        << "共 5,002 行将写入同一个推广单元，超过上限（百度每个推广单元最多 5,000 个关键词）；可在“选项 › "
           "导出”中设置“每个单元最多 N 行”。";
    // A limit of 5,000 per group fits the platform's limit, whatever the phrase count.
    QTest::newRow("groups small enough") << qint64(5000) << 0 << qint64(90000) << "";
    QTest::newRow("groups too large")
        << qint64(8000) << 0 << qint64(90000)
        << "每个单元最多 8,000 行，超过上限（百度每个推广单元最多 5,000 个关键词）。";
}

void TestWording::adgroupLimitIsAFileProblem()
{
    QFETCH(qint64, perAdgroup);
    QFETCH(int, matchTypes);
    QFETCH(qint64, phrases);
    QFETCH(QString, problem);
    ExportProfile profile;
    profile.perAdgroup = perAdgroup;
    // mid keeps the first 0, 1 or 2 match types.
    profile.match = QList<MatchType>{MatchType::Exact, MatchType::Phrase}.mid(0, matchTypes);
    QCOMPARE(adgroupProblemText(adgroupProblem(PlatformRules::defaults(Platform::Baidu), profile, phrases)),
             problem);
}

void TestWording::commandLineWordsEveryCodeInBothLanguages()
{
    // This loop relies on the save reasons from System to CutShort being consecutive.
    for (int reason = SaveError::System; reason <= SaveError::CutShort; ++reason) {
        const SaveError error{.reason = SaveError::Reason(reason),
                              .library = QStringLiteral("Error creating output xlsx file."),
                              .folder = QStringLiteral("/a"),
                              .target = QStringLiteral("/a/b.txt"),
                              .line = 7};
        const QString english = saveErrorText(error, false);
        QVERIFY2(!holdsChinese(english), qPrintable(english));
        // For CellTooLong the Chinese text from true may differ from the default, as the existing
        // comment gives the reason.
        if (reason != SaveError::CellTooLong) // the tool tells the phrase's place besides
            QCOMPARE(saveErrorText(error, true), saveErrorText(error));
    }
    // Every unencodable part is checked the same way: false gives text without Chinese, and true
    // equals the default.
    for (int where = UnencodablePart::MainKeyword; where <= UnencodablePart::Keyword; ++where) {
        const UnencodablePart part{UnencodablePart::Where(where), QStringLiteral("a")};
        QVERIFY(!holdsChinese(unencodablePartText(part, false)));
        QCOMPARE(unencodablePartText(part, true), unencodablePartText(part));
    }
    for (const ImportResult &failure : everyImportFailure()) {
        const QString english = importFailureText(failure, false);
        // English text must also be non-empty, so a code without an English wording fails.
        QVERIFY2(!english.isEmpty() && !holdsChinese(english), qPrintable(english));
        QCOMPARE(importFailureText(failure, true), importFailureText(failure));
    }
    for (const Problem &problem : everyProblem()) {
        const QString english = problemText(problem, false);
        QVERIFY2(!english.isEmpty() && !holdsChinese(english), qPrintable(english));
        QCOMPARE(problemText(problem, true), problemText(problem));
    }
}

void TestWording::exportIsToldByRowsAndFiles_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("files"); // negative: written before a cancel
    QTest::addColumn<QString>("text");
    QTest::newRow("one file") << qint64(12) << qint64(1) << "已导出 12 行：20240307.txt";
    QTest::newRow("a split") << qint64(1'265'110) << qint64(5)
                             << "已导出 1,265,110 行：北京鲜花_001.xlsx 等 5 个文件";
    QTest::newRow("cancelled") << qint64(0) << qint64(0) << "已取消，未写入文件";
    QTest::newRow("cancelled after files of a split")
        << qint64(0) << qint64(-3) << "已取消，已写入前 3 个文件";
}

void TestWording::exportIsToldByRowsAndFiles()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, files);
    QFETCH(QString, text);
    // Only the file name appears in the text, without the folder. A split names its first file.
    const QString first = files > 1 ? "/tmp/北京鲜花_001.xlsx" : "/tmp/20240307.txt";
    // A positive file count reports what was exported. Zero or a negative count reports a cancel,
    // with -files files already written: 0 gives "none written" and -3 gives "the first 3 files".
    QCOMPARE(files > 0 ? exportedText(rows, first, files) : cancelledExportText(-files), text);
}

QTEST_MAIN(TestWording)
#include "tst_Wording.moc"

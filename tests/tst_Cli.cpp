/*
 * Runs the built command-line tool as a separate process and checks its exit codes, standard
 * output and standard error byte for byte. Most checks compare against an independent computation:
 * the library's own export path, a brute-force phrase list, or a binomial count. runCli starts the
 * binary named by TARVIQUE_CLI under a chosen locale and pipes it input. runCliAfter starts it
 * through /bin/sh after setup commands such as umask, ulimit or cd. Both return an Outcome.
 * Keyword files, projects and workbooks are written into a fresh QTemporaryDir per slot, and many
 * checks list that directory to prove that no temporary or partial file was left behind. Each
 * data-driven slot reads, through QFETCH, the rows its _data twin adds.
 */
#include "CodeSet.h"
#include "ExportFile.h"
#include "Files.h"
#include "PhraseOracle.h"
#include "Workbook.h"
#include "core/Export.h"
#include "core/ExportWriter.h"
#include "core/KeywordImport.h"
#include "core/PhraseGenerator.h"
#include "core/ProjectFile.h"
#include "core/XlsxFile.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

using namespace testsupport;

namespace {

// What one run of the tool left: its exit code and both streams.
struct Outcome {
    // A default Outcome has -1, which no slot expects. A run that times out or crashes therefore
    // fails its exit-code comparison instead of passing by accident.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs tarvique-cli under a locale (LANG and LC_ALL), feeding it input.
Outcome runCli(const QStringList &arguments, const QByteArray &locale = "C.UTF-8",
               const QByteArray &input = {})
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG under POSIX. Setting both keeps an LC_ALL inherited from the test's
    // own environment from deciding the tool's language and output encoding.
    environment.insert("LANG", locale);
    environment.insert("LC_ALL", locale);
    cli.setProcessEnvironment(environment);
    cli.start(TARVIQUE_CLI, arguments);
    // The input is handed over before the write channel is closed, so a run reading "-" sees all
    // of it and then end of file.
    cli.write(input);
    // Closing the write channel gives the tool end of file on standard input. Without it, a run
    // that reads "-" would wait for more input until the 60-second timeout.
    cli.closeWriteChannel();
    // After 60 seconds the default Outcome is returned, so a hung tool shows up as exit code -1
    // rather than blocking the suite.
    if (!cli.waitForFinished(60000))
        return {};
    // The exit code counts only for a normal exit. A crash maps to -1, and both streams are read
    // whole after the process has ended.
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1, cli.readAllStandardOutput(),
            cli.readAllStandardError()};
}

// Runs tarvique-cli through sh, after the shell commands given (umask 077, a redirection ...).
Outcome runCliAfter(const QString &shell, const QStringList &arguments, const QString &redirection = {},
                    const QByteArray &locale = "C.UTF-8")
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LANG", locale);
    environment.insert("LC_ALL", locale);
    cli.setProcessEnvironment(environment);
    // The script runs the given commands, then `exec "$0" "$@"`. sh -c sets $0 to the argument
    // after the script (the tool's path) and $@ to the rest, so arguments with spaces arrive
    // unchanged. For example, runCliAfter("umask 077", {"-w","1"}) runs `umask 077; exec "$0" "$@"
    // ` with $0 as the tool. exec replaces the shell, so the umask, ulimit and working directory
    // set before it, and any redirection, apply to the tool, and its exit code is the tool's own.
    cli.start("/bin/sh",
              QStringList{"-c", shell + R"(; exec "$0" "$@" )" + redirection, TARVIQUE_CLI} + arguments);
    if (!cli.waitForFinished(60000))
        return {};
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1, cli.readAllStandardOutput(),
            cli.readAllStandardError()};
}

// True only when stat succeeds and the path is a character device. It serves both to skip when
// /dev/full is absent and to prove that /dev/null was written through, not replaced by a regular
// file.
bool isCharacterDevice(const char *path)
{
    struct stat status {
    };
    return ::stat(path, &status) == 0 && S_ISCHR(status.st_mode);
}

// Must hold keywordFile's default lines in the same order, with the blank line dropped.
// windowExport builds its expected list from this array, while the tool reads the file.
const QStringList kKeywords{"价格", "品牌", "评测", "型号", "报价", "参数"};

// The keyword file as a user saves it: one a line, CR LF, a blank line among them.
QString keywordFile(const QTemporaryDir &dir,
                    const QByteArray &bytes = "价格\r\n品牌\r\n\r\n评测\r\n型号\r\n报价\r\n参数\r\n")
{
    // Every call writes the same kw.txt, so a second call in one slot replaces the first file.
    // That is why directory listings elsewhere always expect exactly one kw.txt. An empty path
    // comes back when the write fails.
    const QString path = dir.filePath("kw.txt");
    return writeFile(path, bytes) ? path : QString();
}

// The list the window builds for a scheme, exported as the window exports it.
QByteArray windowExport(const QTemporaryDir &dir, const QString &main, int k)
{
    // buildAll on the same keywords and scheme gives the list the window would show, built without
    // reading any file.
    const QString list = tarvique::PhraseGenerator(main, kKeywords, k).buildAll();
    const QString path = dir.filePath("window.txt");
    // Saved in systemEncodingName, the encoding of the test process's own locale. The only caller
    // runs it after CodeSet reports switched() for the locale the tool was given.
    testsupport::saveExportFile(path, list, tarvique::systemEncodingName());
    return readFile(path);
}

// What a process has written so far, as the kernel counts it.
qint64 bytesWrittenBy(qint64 pid)
{
    // /proc/<pid>/io exists on Linux. If it cannot be opened, for example before the process is
    // visible, 0 is returned and the polling wait simply tries again.
    QFile io(QString("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar: "))
            return line.mid(7).toLongLong();
    }
    return 0;
}

// The binomial coefficient C(m, k), built multiplicatively. After step i the value is C(m-k+i, i),
// so each division is exact. For choose(40, 2): step 1 gives 1*39/1 = 39, and step 2 gives 39*40/2
// = 780. k = 0 returns 1.
qint64 choose(qint64 m, int k)
{
    qint64 result = 1;
    for (int i = 1; i <= k; ++i)
        result = result * (m - k + i) / i;
    return result;
}

} // namespace

// The command-line tool as scripts use it: its bytes, its exit codes, its streams.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs private slots in the order declared. A slot named X_data fills the table that
    // slot X then runs once per row.
    void writesWhatTheWindowExports_data();
    void writesWhatTheWindowExports();
    void runsFollowEachOtherInOneOutput();
    void readsStandardInputInAnyCommonEncoding();
    void readsTheColumnOfATable();
    void readsStandardInputAsAFileOfItsKind_data();
    void readsStandardInputAsAFileOfItsKind();
    void refusesWhatIsNoRegularFile();
    void readsTextItCannotDetectInTheEncodingGiven();
    void namesAStrayQuote();
    void writesEveryProfileAsTheExportDoes_data();
    void writesEveryProfileAsTheExportDoes();
    void writesTheSheetOfTheChosenPlatform_data();
    void writesTheSheetOfTheChosenPlatform();
    void splitsIntoNumberedFiles();
    void noPhrasesAndZeroCountsWriteWhatTheySay();
    void splitFilesHoldAtMostTheirRows();
    void adGroupsHoldAtMostTheirRowsAcrossRuns_data();
    void adGroupsHoldAtMostTheirRowsAcrossRuns();
    void staleSplitPartsGoOnlyOnceTheNewOnesAreWhole();
    void checksAgainstAPlatform_data();
    void checksAgainstAPlatform();
    void countsWithoutGenerating();
    void anyOrderWritesEveryOrderOfEachSet_data();
    void anyOrderWritesEveryOrderOfEachSet();
    void projectGivesTheOrder();
    void checksTheKeywordsPerAdgroup_data();
    void checksTheKeywordsPerAdgroup();
    void checkFollowsTheFilesPlatform_data();
    void checkFollowsTheFilesPlatform();
    void skipLeavesOutKeywordsTheEncodingCannotHold();
    void failsWithTheDocumentedExitCode_data();
    void failsWithTheDocumentedExitCode();
    void writesChineseUnderTheCLocale();
    void writesWellFormedValues();
    void microsoftBulkCreatesTheAdGroupOfEachRun();
    void csvFormulasAreFlaggedOrGuarded();
    void speaksTheUsersLanguage();
    void optionValuesIgnoreCase();
    void separatorCountsCharacters();
    void skippedPhrasesAreSummed();
    void wordsReadFailuresAndViolationsInTheUsersLanguage_data();
    void wordsReadFailuresAndViolationsInTheUsersLanguage();
    void interruptedRunLeavesTheOldFile();
    void writesStraightIntoDevicesAndPipes_data();
    void writesStraightIntoDevicesAndPipes();
    void failedWritesOnStandardOutputFail_data();
    void failedWritesOnStandardOutputFail();
    void workbooksCutShortAreFailures_data();
    void workbooksCutShortAreFailures();
    void interruptedSplitStopsAtTheFileInHand();
    void projectGivesKeywordsAndSettings();
    void commandLineOverridesTheProject();
    void damagedProjectFailsWithItsReason();
    void newFilesFollowTheUmask_data();
    void newFilesFollowTheUmask();
    void groupRunsRefuseWhatCannotRun_data();
    void groupRunsRefuseWhatCannotRun();
    void groupRunsCombineFilterAndCount();
    void excludeListIsReadFromAnyKeywordFile_data();
    void groupLinesAreWrittenInEachEncoding_data();
    void groupLinesAreWrittenInEachEncoding();
    void excludeListIsReadFromAnyKeywordFile();
    void adGroupsAreNamedByAGroupsWord_data();
    void adGroupsAreNamedByAGroupsWord();
};

// Two locales times four schemes make eight rows. The GBK locale makes the tool's default output
// encoding differ from UTF-8.
void TestCli::writesWhatTheWindowExports_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("k");
    // The locale names are passed both to CodeSet in the slot and as LANG/LC_ALL to the tool.
    for (const char *locale : {"zh_CN.GBK", "zh_CN.UTF-8"}) {
        for (int k = 1; k <= 4; ++k)
            QTest::addRow("%s, scheme %d", locale, k) << QByteArray(locale) << k;
    }
}

// With no -e option, the tool must write in the locale's encoding exactly the bytes the window's
// export gives for the same main keyword and scheme, with nothing on either stream.
void TestCli::writesWhatTheWindowExports()
{
    QFETCH(QByteArray, locale);
    QFETCH(int, k);
    CodeSet codeSet(locale.constData());
    // A locale missing from the system cannot be compared, so the row is skipped rather than
    // failed.
    if (!codeSet.switched())
        QSKIP("the locale is not installed");
    QTemporaryDir dir;
    const QString output = dir.filePath("cli.txt");
    const Outcome run =
        runCli({"-m", "手机", "-k", keywordFile(dir), "-w", QString::number(k), "-o", output}, locale);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(readFile(output), windowExport(dir, "手机", k));
}

// Several main keywords and schemes: one run each, in the order given; --numbered numbers
// across them all, as the list would.
void TestCli::runsFollowEachOtherInOneOutput()
{
    QTemporaryDir dir;
    const QString keywords = keywordFile(dir, "x\ny\nz\n");
    // An empty main keyword still takes its place, so its phrases start with the joining space ("
    // x y"). "-w 2,1" runs scheme 2, then scheme 1, for each main keyword in turn. Three keywords
    // give 3 + 3 phrases per main keyword, 12 lines in all.
    const Outcome plain = runCli({"-m", "a", "-m", "", "-k", keywords, "-w", "2,1"});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.out, QByteArray("a x y\r\na x z\r\na y z\r\na x\r\na y\r\na z\r\n"
                                   " x y\r\n x z\r\n y z\r\n x\r\n y\r\n z\r\n"));
    // "3-4,1" mixes a range and a single scheme. With three keywords, scheme 3 gives axyz, scheme
    // 4 has no set of four and adds nothing, and scheme 1 gives ax, ay, az. The numbers run 1 to 4
    // across the schemes without restarting, and "-j none" joins with nothing between the words.
    const Outcome numbered = runCli({"-m", "a", "-k", keywords, "-w", "3-4,1", "--numbered", "-j", "none"});
    QCOMPARE(numbered.exitCode, 0);
    QCOMPARE(numbered.out, QByteArray("1. axyz\r\n2. ax\r\n3. ay\r\n4. az\r\n"));
}

void TestCli::readsStandardInputInAnyCommonEncoding()
{
    // GB18030 holds every character: 😀 is 94 39 FC 36; 价格 is BC DB B8 F1.
    const QByteArray gb18030("\xbc\xdb\xb8\xf1\r\n\x94\x39\xfc\x36\r\n");
    // GB18030 input on standard input, written out as UTF-8. The four-byte character checks that
    // input which GBK could not hold is still detected and decoded.
    const Outcome fromGb = runCli({"-m", "手机", "-k", "-", "-w", "1", "-e", "utf-8"}, "C.UTF-8", gb18030);
    QCOMPARE(fromGb.exitCode, 0);
    QCOMPARE(QString::fromUtf8(fromGb.out), QString("手机 价格\r\n手机 😀\r\n"));

    // A UTF-16LE byte-order mark followed by the raw char16_t units of "a\nb\n": 4 units, 8 bytes.
    // These are little-endian bytes on a little-endian host.
    const QByteArray utf16 =
        QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(u"a\nb\n"), 8);
    // Scheme 2 over the two keywords with no joiner gives the single phrase "ab".
    const Outcome fromUtf16 = runCli({"-m", "", "-k", "-", "-w", "2", "-j", "none"}, "C.UTF-8", utf16);
    QCOMPARE(fromUtf16.exitCode, 0);
    QCOMPARE(fromUtf16.out, QByteArray("ab\r\n"));
}

// A CSV as a keyword planner exports it: the column headed 关键词 unless told another.
void TestCli::readsTheColumnOfATable()
{
    QTemporaryDir dir;
    const QString table = dir.filePath("planner.csv");
    // The header puts 关键词 in the second column. "1,200" keeps its comma inside quotes, and the
    // doubled quotes in the third row become one quote each, so that keyword reads 品牌 "新".
    QVERIFY(writeFile(table, "序号,关键词,搜索量\r\n1,价格,\"1,200\"\r\n2,\"品牌 \"\"新\"\"\",300\r\n"));
    const Outcome byHeader = runCli({"-m", "手机", "-k", table, "-w", "1", "-e", "utf-8"});
    QCOMPARE(byHeader.exitCode, 0);
    QCOMPARE(QString::fromUtf8(byHeader.out), QString("手机 价格\r\n手机 品牌 \"新\"\r\n"));
    // --column 3 takes the third column, 搜索量, by position. The header row is not a keyword, and
    // scheme 2 with no joiner gives "1,200" followed by "300".
    const Outcome third = runCli({"-m", "", "-k", table, "-w", "2", "-j", "none", "--column", "3"});
    QCOMPARE(third.exitCode, 0);
    QCOMPARE(third.out, QByteArray("1,200300\r\n"));
}

void TestCli::readsStandardInputAsAFileOfItsKind_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    const QByteArray csv = "关键词,出价\n手机,1\n电脑,2\n";
    // A header with 关键词 first makes the file a table. Its keywords are 手机 and 电脑, not the header
    // or the bid column.
    QTest::newRow("a CSV") << QStringList{} << csv << QByteArray("手机\r\n电脑\r\n");
    // Tabs make a TSV, and 关键词 is found by its header even in the second column.
    QTest::newRow("a TSV") << QStringList{} << QByteArray("出价\t关键词\n1\t手机\n")
                           << QByteArray("手机\r\n");
    // Lines holding a single comma and no 关键词 header are still read whole, comma included.
    QTest::newRow("lines, one with a comma")
        << QStringList{} << QByteArray("手机,壳\n电脑\n") << QByteArray("手机,壳\r\n电脑\r\n");
    // The chosen column is the bid column, so the keywords become 1 and 2.
    QTest::newRow("a CSV's second column") << QStringList{"--column", "2"} << csv << QByteArray("1\r\n2\r\n");
    // --input-format txt stops table reading, so the header line and commas are kept as keyword
    // text.
    QTest::newRow("a CSV read as lines")
        << QStringList{"--input-format", "txt"} << csv << QByteArray("关键词,出价\r\n手机,1\r\n电脑,2\r\n");
    // Forced to read CSV, lines without a 关键词 header give their first column, and the first line
    // stays a keyword.
    QTest::newRow("lines read as a CSV") << QStringList{"--input-format", "csv"}
                                         << QByteArray("手机,壳\n电脑\n") << QByteArray("手机\r\n电脑\r\n");
    // A TSV with no 关键词 header gives its first column, and a row with a single field still counts.
    QTest::newRow("a TSV named so") << QStringList{"--input-format", "tsv"} << QByteArray("a\tb\nc\n")
                                    << QByteArray("a\r\nc\r\n");
    // An expected output beginning with the tool's name marks a row that must fail. The CSV has
    // only two columns, so column 3 cannot be read.
    QTest::newRow("a CSV's third of two columns")
        << QStringList{"--column", "3"} << csv
        << QByteArray("tarvique-cli: cannot read the keywords of standard input: there is no column 3: the "
                      "file has 2.\n");
}

// Standard input is read as a file is: a table by its lines, or as --input-format says.
void TestCli::readsStandardInputAsAFileOfItsKind()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const Outcome run = runCli(
        QStringList{"-m", "", "-k", "-", "-w", "1", "-j", "none", "-e", "utf-8"} + options, "C.UTF-8", input);
    // Failure rows expect exit code 3, exactly the given message on standard error, and nothing on
    // standard output.
    if (output.startsWith("tarvique-cli: ")) {
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, output);
        QVERIFY(run.out.isEmpty());
        return;
    }
    // Standard error is checked first so that a failing run shows its own message.
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, output);
}

// A word or two in Windows-1252 is too little to tell from other encodings; the user says.
void TestCli::readsTextItCannotDetectInTheEncodingGiven()
{
    const QByteArray cafe("caf\xe9\n");
    // Under a UTF-8 locale, the lone non-ASCII byte cannot be taken as UTF-8. The tool refuses it
    // with exit code 3 rather than guess.
    const Outcome undetected = runCli({"-m", "", "-k", "-", "-w", "1", "-j", "none"}, "en_US.UTF-8", cafe);
    QCOMPARE(undetected.exitCode, 3);
    QCOMPARE(undetected.err,
             QByteArray("tarvique-cli: cannot read the keywords of standard input: the file's "
                        "encoding cannot be determined.\n"));
    // --input-encoding names the keyword file's encoding, while -e names the output's. They are
    // given separately here.
    const Outcome given = runCli(
        {"-m", "", "-k", "-", "-w", "1", "-j", "none", "-e", "utf-8", "--input-encoding", "windows-1252"},
        "en_US.UTF-8", cafe);
    QCOMPARE(given.exitCode, 0);
    QCOMPARE(QString::fromUtf8(given.out), QString("café\r\n"));
}

// A pipe would keep the tool waiting for a writer, a device reading for ever.
void TestCli::refusesWhatIsNoRegularFile()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("kw.txt");
    // A named pipe created at the keyword path. Under the zh_CN locale the refusal comes in
    // Chinese with exit code 1, and the tool returns without opening the pipe, which would block
    // with no writer.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const Outcome fromPipe = runCli({"-m", "a", "-k", pipe, "-w", "1"}, "zh_CN.UTF-8");
    QCOMPARE(fromPipe.exitCode, 1);
    QCOMPARE(QString::fromUtf8(fromPipe.err),
             QString("tarvique-cli: 无法读取 %1：这是一个命名管道（FIFO），不是普通文件。\n").arg(pipe));
    // /dev/zero is a character device. It too is refused by type with exit code 1 and an English
    // message under en_US.
    const Outcome fromDevice = runCli({"-m", "a", "-k", "/dev/zero", "-w", "1"}, "en_US.UTF-8");
    QCOMPARE(fromDevice.exitCode, 1);
    QCOMPARE(fromDevice.err,
             QByteArray("tarvique-cli: cannot read /dev/zero: this is a device, not a regular file.\n"));
}

void TestCli::namesAStrayQuote()
{
    QTemporaryDir dir;
    const QString table = dir.filePath("kw.csv");
    // The quote opening the second line never closes. The whole rest of the file would otherwise
    // be one field.
    QVERIFY(writeFile(table, "关键词,出价\n\"手机,1\n电脑,2\n平板,3\n"));
    const Outcome run =
        runCli({"-m", "", "-k", table, "-w", "1", "-j", "none", "-e", "utf-8"}, "zh_CN.UTF-8");
    QCOMPARE(run.exitCode, 0);
    // The quote is kept as a plain character, and the lines after it are still read as rows of
    // their own.
    QCOMPARE(QString::fromUtf8(run.out), QString("\"手机\r\n电脑\r\n平板\r\n"));
    QCOMPARE(QString::fromUtf8(run.err),
             QString("tarvique-cli: %1 第 2 行的引号没有配对，已按普通字符读取。\n").arg(table));
}

void TestCli::writesEveryProfileAsTheExportDoes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name");
    using namespace tarvique;
    // Format and encoding are stored as ints and cast back to their enums in the slot.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("match");
    // No -e is given for csv, google-editor, msads-bulk or cn-bulk, so those rows expect UTF-8
    // with a byte-order mark as the default.
    QTest::newRow("csv, phrase and exact")
        << QStringList{"-f", "csv", "--match", "phrase,exact"} << "out.csv" << int(ExportFormat::Csv)
        << int(TextEncoding::Utf8Bom) << "phrase,exact";
    QTest::newRow("tsv, LF") << QStringList{"-f", "tsv", "--eol", "lf", "-e", "utf-8"} << "out.tsv"
                             << int(ExportFormat::Tsv) << int(TextEncoding::Utf8) << "";
    QTest::newRow("txt, exact inline, UTF-16")
        << QStringList{"--match", "exact", "-e", "utf-16le-bom"} << "out.txt" << int(ExportFormat::Txt)
        << int(TextEncoding::Utf16LeBom) << "exact";
    QTest::newRow("Google Ads Editor") << QStringList{"-f", "google-editor", "--bid", "1.5"} << "out.csv"
                                       << int(ExportFormat::GoogleEditor) << int(TextEncoding::Utf8Bom) << "";
    QTest::newRow("Microsoft bulk") << QStringList{"-f", "msads-bulk", "--match", "broad"} << "out.csv"
                                    << int(ExportFormat::MsAdsBulk) << int(TextEncoding::Utf8Bom) << "broad";
    QTest::newRow("Baidu sheet as CSV") << QStringList{"-f", "cn-bulk", "--match", "exact"} << "out.csv"
                                        << int(ExportFormat::CnBulk) << int(TextEncoding::Utf8Bom) << "exact";
}

// The same run through the tool and through the window's export of its list: the same bytes.
void TestCli::writesEveryProfileAsTheExportDoes()
{
    using namespace tarvique;
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(int, encoding);
    QFETCH(QString, match);
    QTemporaryDir dir;
    const QString output = dir.filePath("cli-" + name);
    // The keywords include a comma and quotes, so each profile's quoting is compared, not only
    // plain words.
    const Outcome run = runCli(QStringList{"-m", "手机", "-k", keywordFile(dir, "价格\n品牌,新\n\"报价\"\n"),
                                           "-w", "2", "-o", output}
                               + options);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());

    ExportProfile profile;
    profile.format = ExportFormat(format);
    profile.encoding = TextEncoding(encoding);
    // Only the tsv row holds the value "lf", and only the Google row holds "1.5". The profile is
    // rebuilt from those markers in the options.
    profile.eol = options.contains("lf") ? LineEnd::Lf : LineEnd::CrLf;
    // An empty match string, as in the tsv row, gives an empty list through value_or, the same as
    // when no --match is given.
    profile.match = matchTypesNamed(match).value_or(QList<MatchType>{});
    profile.bid = options.contains("1.5") ? "1.5" : "";
    // The same three keywords the file holds, in the same order, passed straight to the generator
    // with no file read.
    const QString list = PhraseGenerator("手机", {"价格", "品牌,新", "\"报价\""}, 2).buildAll();
    const QString exported = dir.filePath("window-" + name);
    // The window's path writes its file first. The two files must then be equal byte for byte.
    QCOMPARE(saveListExport(exported, list, profile, "手机").outcome, SaveResult::Saved);
    QCOMPARE(readFile(output), readFile(exported));
}

void TestCli::writesTheSheetOfTheChosenPlatform_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("header");
    // The header each Chinese platform's bulk sheet must carry, cell by cell.
    const QStringList baidu{"推广计划名称", "推广单元名称", "关键词名称", "匹配模式",
                            "出价",         "访问URL",      "移动访问URL"};
    const QStringList qihoo{"推广计划名称", "推广组名称", "关键词",     "匹配方式",
                            "出价",         "访问URL",    "移动访问URL"};
    // Sogou's header is expected to be the same as the 360 one.
    const QStringList sogou = qihoo;
    const QStringList shenma{"推广计划名称", "推广单元名称", "关键词", "匹配方式", "出价", "访问URL"};
    QTest::newRow("no choice") << QStringList{} << baidu;
    QTest::newRow("--sheet baidu") << QStringList{"--sheet", "baidu"} << baidu;
    QTest::newRow("--sheet 360") << QStringList{"--sheet", "360"} << qihoo;
    // "SOGOU" in capitals checks that the value's case is ignored.
    QTest::newRow("--sheet sogou") << QStringList{"--sheet", "SOGOU"} << sogou;
    QTest::newRow("--sheet shenma") << QStringList{"--sheet", "shenma"} << shenma;
    QTest::newRow("--platform baidu") << QStringList{"--platform", "baidu"} << baidu;
    QTest::newRow("--platform 360") << QStringList{"--platform", "360"} << qihoo;
    QTest::newRow("--platform sogou") << QStringList{"--platform", "sogou"} << sogou;
    QTest::newRow("--platform shenma") << QStringList{"--platform", "shenma"} << shenma;
    // Google is no Chinese platform, so it picks no sheet and the Baidu default is written.
    QTest::newRow("--platform google") << QStringList{"--platform", "google"} << baidu;
    // --sheet decides the sheet even when --platform names another one.
    QTest::newRow("--sheet over --platform")
        << QStringList{"--sheet", "baidu", "--platform", "shenma"} << baidu;
}

// cn-bulk writes the sheet --sheet names; without it, that of the Chinese platform checked against.
void TestCli::writesTheSheetOfTheChosenPlatform()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, header);
    QTemporaryDir dir;
    const QString output = dir.filePath("sheet.xlsx");
    const Outcome run = runCli(
        QStringList{"-m", "手机", "-k", keywordFile(dir, "价格\n"), "-w", "1", "-f", "cn-bulk", "-o", output}
        + options);
    QCOMPARE(run.exitCode, 0);
    // The xlsx is read back with the test's own reader. It must hold one sheet with the header and
    // one data row.
    const testsupport::Workbook workbook = testsupport::readWorkbook(output);
    QVERIFY(workbook.read);
    QCOMPARE(workbook.sheets.size(), 1);
    const QList<QStringList> &rows = workbook.sheets[0].rows;
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], header);
    // The campaign and ad group both take the main keyword's name, and the keyword cell is the
    // phrase.
    QCOMPARE(rows[1].mid(0, 3), (QStringList{"手机", "手机", "手机 价格"}));
}

void TestCli::splitsIntoNumberedFiles()
{
    QTemporaryDir dir;
    const QString keywords = keywordFile(dir, "a\nb\nc\nd\ne\n");
    // Five keywords under scheme 2 make C(5,2) = 10 phrases: ab ac ad ae, bc bd be cd, ce de. Four
    // to a file gives 4, 4 and 2, in files numbered _001 to _003 beside the -o name.
    const Outcome run = runCli({"-m", "m", "-k", keywords, "-w", "2", "-f", "csv", "-e", "utf-8", "--split",
                                "4", "-o", dir.filePath("part.csv")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entriesOf(dir.path()), (QStringList{"kw.txt", "part_001.csv", "part_002.csv", "part_003.csv"}));
    // The last part gets the last two phrases under its own header. With -e utf-8 there is no
    // byte-order mark.
    QCOMPARE(readFile(dir.filePath("part_003.csv")), QByteArray("关键词\r\nm c e\r\nm d e\r\n"));
    // A full part holds the header plus four rows, so five CR LF line ends.
    QCOMPARE(readFile(dir.filePath("part_001.csv")).count("\r\n"), 5);
    // --split writes files, so without -o it is a usage error with exit code 2. So is a workbook
    // sent to standard output.
    const Outcome toStandardOutput = runCli({"-m", "m", "-k", keywords, "-w", "1", "--split", "4"});
    QCOMPARE(toStandardOutput.exitCode, 2);
    const Outcome workbookToStandardOutput = runCli({"-m", "m", "-k", keywords, "-w", "1", "-f", "xlsx"});
    QCOMPARE(workbookToStandardOutput.exitCode, 2);
}

// Keywords that tidy to nothing make no phrase: a split still writes its one first file and
// ad groups have no rows to share. --per-adgroup 0 sets no limit; --split 0 is refused.
void TestCli::noPhrasesAndZeroCountsWriteWhatTheySay()
{
    QTemporaryDir dir;
    const QString blanks = keywordFile(dir, "  \n\xe3\x80\x80\n\t\n");
    const Outcome split = runCli({"-m", "m", "-k", blanks, "--tidy", "-w", "1-2", "-f", "csv", "-e", "utf-8",
                                  "--split", "4", "-o", dir.filePath("part.csv")});
    QCOMPARE(split.exitCode, 0);
    // No phrase is made, yet the split still writes its first file, holding only the header.
    QCOMPARE(entriesOf(dir.path()), (QStringList{"kw.txt", "part_001.csv"}));
    QCOMPARE(readFile(dir.filePath("part_001.csv")), QByteArray("关键词\r\n"));

    const Outcome groups =
        runCli({"-m", "m", "-k", blanks, "--tidy", "-w", "1", "-f", "cn-bulk", "-e", "utf-8", "--per-adgroup",
                "2", "--split", "3", "-o", dir.filePath("groups.csv")});
    QCOMPARE(groups.exitCode, 0);
    // The cn-bulk split likewise writes its first file with only the sheet's header row.
    QCOMPARE(readFile(dir.filePath("groups_001.csv")),
             QByteArray("推广计划名称,推广单元名称,关键词名称,匹配模式,出价,访问URL,移动访问URL\r\n"));

    // With --platform, --count prints two numbers: the phrases, then those breaking the platform's
    // rules (checksAgainstAPlatform gets 3 and 2). Here both are 0.
    const Outcome count =
        runCli({"-m", "m", "-k", blanks, "--tidy", "-w", "1-4", "--count", "--platform", "baidu"});
    QCOMPARE(count.exitCode, 0);
    QCOMPARE(count.out, QByteArray("0\n0\n"));

    const QString keywords = keywordFile(dir, "a\nb\nc\n");
    const Outcome unlimited = runCli({"-m", "m", "-k", keywords, "-w", "1", "-f", "cn-bulk", "-e", "utf-8",
                                      "--per-adgroup", "0", "-o", dir.filePath("one.csv")});
    QCOMPARE(unlimited.exitCode, 0);
    QCOMPARE(readFile(dir.filePath("one.csv")),
             QByteArray("推广计划名称,推广单元名称,关键词名称,匹配模式,出价,访问URL,移动访问URL\r\n"
                        "m,m,m a,智能,,,\r\nm,m,m b,智能,,,\r\nm,m,m c,智能,,,\r\n"));

    const Outcome noSplit =
        runCli({"-m", "m", "-k", keywords, "-w", "1", "--split", "0", "-o", dir.filePath("zero.txt")});
    // --split 0 is refused before anything is written, so the named file never appears.
    QCOMPARE(noSplit.exitCode, 2);
    QVERIFY2(noSplit.err.contains("--split"), noSplit.err.constData());
    QVERIFY(!QFile::exists(dir.filePath("zero.txt")));
}

// Rows, not phrases: six keywords in broad and exact are 12 rows, four to a file of at most
// five, each keyword's two in one file.
void TestCli::splitFilesHoldAtMostTheirRows()
{
    QTemporaryDir dir;
    // Six keywords in two match types make 12 rows. At most 5 rows a file, with a keyword's two
    // rows never parted, gives files of 4, 4 and 4.
    const Outcome run = runCli({"-m", "m", "-k", keywordFile(dir), "-w", "1", "-f", "google-editor",
                                "--match", "broad,exact", "--split", "5", "-o", dir.filePath("g.csv")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entriesOf(dir.path()), (QStringList{"g_001.csv", "g_002.csv", "g_003.csv", "kw.txt"}));
    QStringList keywords;
    for (const char *name : {"g_001.csv", "g_002.csv", "g_003.csv"}) {
        const QList<QStringList> rows = csvRows(dir.filePath(name));
        // Each file holds its header plus four rows.
        QCOMPARE(rows.size(), 1 + 4);
        // Data rows come in pairs from index 1. Each pair shares the keyword cell and holds Broad,
        // then Exact, so no keyword is split across files.
        for (qsizetype row = 1; row < rows.size(); row += 2) {
            QCOMPARE(rows[row][2], rows[row + 1][2]);
            QCOMPARE(rows[row][3] + u'+' + rows[row + 1][3], QString("Broad+Exact"));
            keywords.append(rows[row][2]);
        }
    }
    // Across the files, the keywords come in the order they were read.
    QCOMPARE(keywords, (QStringList{"m 价格", "m 品牌", "m 评测", "m 型号", "m 报价", "m 参数"}));
}

void TestCli::adGroupsHoldAtMostTheirRowsAcrossRuns_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("groups"); // "campaign/ad group rows", in the order written
    // Six keywords make 6 + 15 + 20 + 15 = 56 phrases a main keyword over schemes one to four.
    QTest::newRow("10 a group, each main keyword its own")
        << QStringList{"--per-adgroup", "10"}
        << QStringList{"北京/北京_001 10", "北京/北京_002 10", "北京/北京_003 10", "北京/北京_004 10",
                       "北京/北京_005 10", "北京/北京_006 6",  "上海/上海_001 10", "上海/上海_002 10",
                       "上海/上海_003 10", "上海/上海_004 10", "上海/上海_005 10", "上海/上海_006 6"};
    // Even a single group under the limit takes the _001 number once --per-adgroup is given.
    QTest::newRow("one group each is numbered too")
        << QStringList{"--per-adgroup", "100"} << QStringList{"北京/北京_001 56", "上海/上海_001 56"};
    // Both runs share one campaign and group name, so their 112 rows fill groups in turn: 11 of 10
    // and one of 2, numbered across the runs.
    QTest::newRow("one name for both fills its groups in turn")
        << QStringList{"--per-adgroup", "10", "--campaign", "C", "--adgroup", "G"}
        << QStringList{"C/G_001 10", "C/G_002 10", "C/G_003 10", "C/G_004 10", "C/G_005 10", "C/G_006 10",
                       "C/G_007 10", "C/G_008 10", "C/G_009 10", "C/G_010 10", "C/G_011 10", "C/G_012 2"};
    // Without --per-adgroup, each main keyword's 56 rows form one unnumbered group.
    QTest::newRow("no limit, a group a main keyword")
        << QStringList{} << QStringList{"北京/北京 56", "上海/上海 56"};
}

void TestCli::adGroupsHoldAtMostTheirRowsAcrossRuns()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, groups);
    QTemporaryDir dir;
    const Outcome run = runCli(QStringList{"-m", "北京", "-m", "上海", "-k", keywordFile(dir), "-w", "1-4",
                                           "-f", "cn-bulk", "-e", "utf-8", "-o", dir.filePath("b.csv")}
                               + options);
    QCOMPARE(run.exitCode, 0);
    QStringList written;
    qsizetype rows = 0;
    // The header row is skipped. Consecutive rows with the same campaign/group collapse into one
    // entry, whose row count is appended when the group changes.
    for (const QStringList &row : csvRows(dir.filePath("b.csv")).sliced(1)) {
        const QString group = row[0] + u'/' + row[1];
        // Matching "group " with its trailing space means a name only matches itself, not a longer
        // name that begins with it.
        if (written.isEmpty() || !written.last().startsWith(group + u' ')) {
            if (!written.isEmpty())
                written.last() += QString::number(rows);
            written.append(group + u' ');
            rows = 0;
        }
        ++rows;
    }
    // The loop appends a count only when the group changes, so the last group's count is added
    // here.
    written.last() += QString::number(rows);
    QCOMPARE(written, groups);
}

// A split shorter than the one before it removes the older parts once its own are all
// written and says so; one that fails or is cut short leaves them.
void TestCli::staleSplitPartsGoOnlyOnceTheNewOnesAreWhole()
{
    QTemporaryDir dir;
    const QString output = dir.filePath("kw.csv");
    // Each call rewrites kw.txt with the given keywords and splits one phrase per file into
    // kw_NNN.csv beside the keyword file.
    const auto split = [&](const QByteArray &keywords, const QByteArray &locale) {
        return runCli({"-m", "m", "-k", keywordFile(dir, keywords), "-w", "1", "-f", "csv", "-e", "utf-8",
                       "--split", "1", "-o", output},
                      locale);
    };
    const QByteArray six = "a\nb\nc\nd\ne\nf\n";
    const Outcome first = split(six, "C.UTF-8");
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.err, QByteArray());
    const QStringList sixParts{"kw.txt",     "kw_001.csv", "kw_002.csv", "kw_003.csv",
                               "kw_004.csv", "kw_005.csv", "kw_006.csv"};
    QCOMPARE(entriesOf(dir.path()), sixParts);
    // Builds the full paths of the given part numbers joined by the separator, to match the tool's
    // list. The "00%1" pattern fits only single-digit numbers.
    const auto parts = [&dir](QList<int> numbers, const QString &separator) {
        QStringList paths;
        for (int number : numbers)
            paths.append(dir.filePath(QString("kw_00%1.csv").arg(number)));
        return paths.join(separator);
    };

    // Two keywords now make two parts. The four older parts, 3 to 6, are removed and listed in
    // Chinese, separated by 、.
    const Outcome shorter = split("a\nb\n", "zh_CN.UTF-8");
    QCOMPARE(shorter.exitCode, 0);
    QCOMPARE(QString::fromUtf8(shorter.err),
             "tarvique-cli: 已删除上次拆分多出的 4 个文件：" + parts({3, 4, 5, 6}, "、") + "\n");
    QCOMPARE(entriesOf(dir.path()), (QStringList{"kw.txt", "kw_001.csv", "kw_002.csv"}));
    // The second part holds the new run's second phrase, not the older one.
    QCOMPARE(readFile(dir.filePath("kw_002.csv")), QByteArray("关键词\r\nm b\r\n"));

    QCOMPARE(split(six, "C.UTF-8").exitCode, 0);
    QVERIFY(QFile::remove(dir.filePath("kw_002.csv")));
    // A directory in the second part's place makes that write fail partway through the new split.
    QVERIFY(QDir().mkdir(dir.filePath("kw_002.csv"))); // the second part cannot be written
    const Outcome failed = split("x\ny\nz\n", "C.UTF-8");
    // The failed run reports no removal, keeps every old part, and the sixth still holds the
    // earlier run's phrase.
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(!failed.err.contains("removed"), failed.err.constData());
    QCOMPARE(entriesOf(dir.path()), sixParts);
    QCOMPARE(readFile(dir.filePath("kw_006.csv")), QByteArray("关键词\r\nm f\r\n"));

    // With the directory gone, three keywords write parts 1 to 3 and remove 4 to 6, this time
    // reported in English under C.UTF-8.
    QVERIFY(QDir().rmdir(dir.filePath("kw_002.csv")));
    const Outcome english = split("x\ny\nz\n", "C.UTF-8");
    QCOMPARE(english.exitCode, 0);
    QCOMPARE(QString::fromUtf8(english.err),
             "tarvique-cli: removed 3 files an earlier split left beyond the new parts: "
                 + parts({4, 5, 6}, ", ") + "\n");
    QCOMPARE(entriesOf(dir.path()), (QStringList{"kw.txt", "kw_001.csv", "kw_002.csv", "kw_003.csv"}));
}

void TestCli::checksAgainstAPlatform_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("written");
    // Baidu at 10 bytes: 手机 价格 is 9, 手机 SEO优化 12, 手机 价格 SEO优化 17.
    QTest::newRow("report") << "report" << 0
                            << QByteArray("手机 价格\r\n手机 SEO优化\r\n手机 价格 SEO优化\r\n");
    // skip writes only the phrase within the 10-byte limit.
    QTest::newRow("skip") << "skip" << 0 << QByteArray("手机 价格\r\n");
    // fail stops with exit code 4 and leaves no output file to read.
    QTest::newRow("fail") << "fail" << 4 << QByteArray("<no file>");
}

void TestCli::checksAgainstAPlatform()
{
    QFETCH(QString, action);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    const QString keywords = keywordFile(dir, "价格\nSEO优化\n");
    const QString output = dir.filePath("out.txt");
    // -w 1-2 over two keywords makes 2 + 1 = 3 phrases.
    const Outcome run = runCli({"-m", "手机", "-k", keywords, "-w", "1-2", "-e", "utf-8", "--platform",
                                "baidu", "--max-length", "10", "--on-violation", action, "-o", output},
                               "zh_CN.UTF-8");
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(readFile(output), written);
    // Whatever the action, each breaking phrase is first listed by its number, its text and the
    // reason, tab-separated, in Chinese under zh_CN.
    QVERIFY2(run.err.startsWith("2\t手机 SEO优化\t超过 10 字节（汉字计 2，当前 12）\n"
                                "3\t手机 价格 SEO优化\t超过 10 字节（汉字计 2，当前 17）\n"),
             run.err.constData());
    const Outcome count = runCli(
        {"-m", "手机", "-k", keywords, "-w", "1-2", "--platform", "baidu", "--max-length", "10", "--count"});
    // --count with --platform gives the three phrases, then the two over the limit.
    QCOMPARE(count.out, QByteArray("3\n2\n"));
}

void TestCli::countsWithoutGenerating()
{
    QTemporaryDir dir;
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty.append(QString("词%1").arg(i));
    const QString keywords = keywordFile(dir, forty.join('\n').toUtf8());
    // Two main keywords over schemes 1 to 4 of forty keywords: 2 × (40 + 780 + 9,880 + 91,390) =
    // 204,180.
    const Outcome count = runCli(
        {"-m", "a", "-m", "b", "-k", keywords, "-w", "1-4", "--count", "-o", dir.filePath("never.txt")});
    QCOMPARE(count.exitCode, 0);
    QCOMPARE(count.out,
             QByteArray::number(2 * (choose(40, 1) + choose(40, 2) + choose(40, 3) + choose(40, 4))) + '\n');
    // --count generates nothing, so the -o file is never created.
    QVERIFY(!QFile::exists(dir.filePath("never.txt")));
}

void TestCli::anyOrderWritesEveryOrderOfEachSet_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<int>("k");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("scheme one as ever") << QStringList{"x", "y", "z"} << 1 << QStringList{};
    QTest::newRow("scheme two") << QStringList{"x", "y", "z"} << 2 << QStringList{};
    QTest::newRow("scheme three, numbered")
        << QStringList{"w", "x", "y", "z"} << 3 << QStringList{"--numbered"};
    // x appears twice among five keywords. The duplicate counts as a position of its own, both in
    // the count and in the oracle.
    QTest::newRow("scheme four, a keyword twice")
        << QStringList{"x", "y", "x", "z", "w"} << 4 << QStringList{};
    // CSV adds a header and the exact match column, so the expected lines are reshaped further
    // down.
    QTest::newRow("scheme two to a workbook's rows")
        << QStringList{"x", "y", "z"} << 2 << QStringList{"-f", "csv", "--match", "exact"};
    // Under the 6-character limit, every phrase with yyyy (a x yyyy is 8) is skipped.
    QTest::newRow("scheme two, skipping what breaks a limit")
        << QStringList{"x", "yyyy", "z"} << 2
        << QStringList{"--platform", "google", "--max-length", "6", "--on-violation", "skip"};
}

// The phrases of every order, as the oracle orders them; the count is the lines written.
void TestCli::anyOrderWritesEveryOrderOfEachSet()
{
    QFETCH(QStringList, keywords);
    QFETCH(int, k);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString file = keywordFile(dir, keywords.join('\n').toUtf8());
    // --eol lf and -e utf-8 let the expected text be a plain \n join of the oracle's phrases.
    const QStringList run{"-m",          "a",     "-k", file, "-w",   QString::number(k),
                          "--any-order", "--eol", "lf", "-e", "utf-8"};
    const Outcome written = runCli(run + options);
    QCOMPARE(written.exitCode, 0);
    // bruteForcePhrases with true lists every order of every set, in the order the tool is
    // expected to write them.
    QStringList phrases = bruteForcePhrases("a", keywords, k, true);
    if (options.contains("--max-length"))
        phrases.removeIf([](const QString &phrase) { return phrase.size() > 6; });
    if (options.contains("--numbered"))
        phrases = numberedLines(phrases, 1, "\n").split('\n');
    if (options.contains("csv")) {
        // The "$" pattern matches at each line's end, appending the exact-match cell to every
        // phrase before the header is prepended.
        phrases.replaceInStrings(QRegularExpression("$"), ",精确");
        phrases.prepend("关键词,匹配方式");
    }
    // Any byte-order mark is removed before the texts are compared.
    QCOMPARE(QString::fromUtf8(written.out).remove(QChar(0xFEFF)), phrases.join('\n') + '\n');

    const Outcome counted = runCli(run + QStringList{"--count"});
    QCOMPARE(counted.exitCode, 0);
    // Every order of each k-set counts k! times: C(n,k) × {1,1,2,6,24}[k]. With 4 keywords and
    // scheme 3, that is 4 × 6 = 24.
    QCOMPARE(counted.out, QByteArray::number(choose(keywords.size(), k) * QList{1, 1, 2, 6, 24}[k]) + '\n');
    // The count must also equal the oracle's list size, duplicates included.
    QCOMPARE(counted.out, QByteArray::number(bruteForcePhrases("a", keywords, k, true).size()) + '\n');
}

// join/anyOrder in a project stands for --any-order.
void TestCli::projectGivesTheOrder()
{
    QTemporaryDir dir;
    tarvique::Project order;
    order.mainKeyword = "北京";
    order.keywords = "鲜花\n速递\n";
    // Settings are stored under the project's own keys. join/anyOrder does the work of
    // --any-order, and export/eol gives LF line ends.
    order.settings = {{"join/anyOrder", "true"}, {"export/eol", "lf"}};
    const QString project = dir.filePath("order.tvq");
    QCOMPARE(tarvique::writeProject(order, project).outcome, tarvique::SaveResult::Saved);
    const Outcome outcome = runCli({"--project", project, "-w", "2", "-e", "utf-8"});
    QCOMPARE(outcome.exitCode, 0);
    // The main keyword comes first, and both orders of the one pair follow.
    QCOMPARE(QString::fromUtf8(outcome.out), "北京 鲜花 速递\n北京 速递 鲜花\n");
}

void TestCli::checksTheKeywordsPerAdgroup_data()
{
    QTest::addColumn<int>("keywords");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("problem"); // empty: none reported
    // The row count fills %1 with a thousands separator. Each problem line starts with two tabs,
    // leaving the number and phrase fields empty.
    const QString oneGroup =
        "\t\t共 %1 行将写入同一个推广单元，超过百度每个推广单元最多 5,000 个关键词的上限；"
        "请用 --per-adgroup 分开。\n";
    // One row over the 5,000 limit fails with exit code 4 under --on-violation fail.
    QTest::newRow("one over the limit")
        << 5'001 << QStringList{"--on-violation", "fail"} << 4 << oneGroup.arg("5,001");
    QTest::newRow("at the limit") << 5'000 << QStringList{"--on-violation", "fail"} << 0 << QString();
    // 2,501 keywords in two match types make 5,002 rows. The limit counts rows, not keywords.
    QTest::newRow("rows, a row for each match type")
        << 2'501 << QStringList{"--on-violation", "fail", "-f", "csv", "--match", "phrase,exact"} << 4
        << oneGroup.arg("5,002");
    // Without --on-violation the problem is still reported, but the file is written and the exit
    // code is 0.
    QTest::newRow("reported, then written") << 5'001 << QStringList{} << 0 << oneGroup.arg("5,001");
    // Groups of at most 5,000 keep every group within the limit.
    QTest::newRow("split into groups the platform takes")
        << 5'001 << QStringList{"--on-violation", "fail", "--per-adgroup", "5000"} << 0 << QString();
    // A --per-adgroup value above the platform's limit is itself reported as the problem.
    QTest::newRow("split into groups too large")
        << 5'001 << QStringList{"--on-violation", "fail", "--per-adgroup", "6000"} << 4
        << "\t\t--per-adgroup 6,000 超过百度每个推广单元最多 5,000 个关键词的上限。\n";
}

// Baidu takes at most 5,000 keywords in one ad group, counted in rows.
void TestCli::checksTheKeywordsPerAdgroup()
{
    QFETCH(int, keywords);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QByteArray lines;
    // The keywords 词1 to 词N, one per line.
    for (int i = 1; i <= keywords; ++i)
        lines += "词" + QByteArray::number(i) + '\n';
    const QString output = dir.filePath("out");
    const Outcome run = runCli(QStringList{"-m", "手机", "-k", keywordFile(dir, lines), "-w", "1",
                                           "--platform", "baidu", "-o", output}
                                   + options,
                               "zh_CN.UTF-8");
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.startsWith(problem.toUtf8()), run.err.constData());
    QCOMPARE(problem.isEmpty(), !run.err.contains("推广单元"));
    // The output file exists exactly when the run succeeded.
    QCOMPARE(QFile::exists(output), exitCode == 0);
}

void TestCli::checkFollowsTheFilesPlatform_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // its start
    // "价格!" breaks only Google's rules (a forbidden character); 21 Chinese characters only
    // Baidu's 40 bytes.
    const QString bang = "1\t手机 价格!\t含不允许的字符“!”\n";
    // 21 characters at 2 bytes each are 42, plus 手机 and a space (5 bytes), which makes the 47 in
    // the message.
    const QString long21 = QString("1\t手机 %1\t超过 40 字节（汉字计 2，当前 47）\n").arg(QString(21, u'长'));
    // A Google Ads Editor file with no --platform is checked against Google's rules, so "!" fails
    // with exit code 4.
    QTest::newRow("Google Ads Editor file") << QStringList{"-f", "google-editor", "-k", "bang"} << 4 << bang;
    // --platform baidu replaces the file's own platform, and "!" passes Baidu's rules.
    QTest::newRow("--platform wins") << QStringList{"-f",   "google-editor", "-k",
                                                    "bang", "--platform",    "baidu"}
                                     << 0 << QString();
    QTest::newRow("Baidu sheet") << QStringList{"-f", "cn-bulk", "-k", "long"} << 4 << long21;
    // The 24-character phrase stays within the Microsoft bulk file's 100 characters.
    QTest::newRow("Microsoft bulk file, within its 100 characters")
        << QStringList{"-f", "msads-bulk", "-k", "long"} << 0 << QString();
    // A plain CSV is for no platform, so checking needs --platform: a usage error with exit code
    // 2.
    QTest::newRow("plain csv needs a platform")
        << QStringList{"-f", "csv", "-k", "bang"} << 2 << "用法错误：--on-violation 需要 --platform";
}

// Asked to check without --platform, a bulk file is checked against the platform it is for;
// --platform given wins.
void TestCli::checkFollowsTheFilesPlatform()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString bang = dir.filePath("bang.txt");
    const QString longer = dir.filePath("long.txt");
    QVERIFY(writeFile(bang, "价格!\n") && writeFile(longer, QString(21, u'长').toUtf8() + '\n'));
    // The placeholder after -k is swapped for the file the row names. QFETCH gave a local copy, so
    // other rows are unaffected.
    options.replace(options.indexOf("-k") + 1, options.contains("bang") ? bang : longer);
    const QString output = dir.filePath("out.csv");
    const Outcome run =
        runCli(QStringList{"-m", "手机", "-w", "1", "--on-violation", "fail", "-o", output} + options,
               "zh_CN.UTF-8");
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.startsWith(err.toUtf8()), run.err.constData());
    QCOMPARE(QFile::exists(output), exitCode == 0);
}

// With skip, a keyword the encoding cannot hold costs only its own phrases; a main keyword it
// cannot hold is in every phrase and is still refused.
void TestCli::skipLeavesOutKeywordsTheEncodingCannotHold()
{
    QTemporaryDir dir;
    // The second keyword holds a character GBK cannot encode.
    const QString keywords = keywordFile(dir, "价格\n表情😀\n");
    const QStringList skipping{"-k",    keywords,         "-w",  "1", "-e", "gbk", "--platform",
                               "baidu", "--on-violation", "skip"};
    const Outcome run = runCli(QStringList{"-m", "手机"} + skipping, "zh_CN.UTF-8");
    QCOMPARE(run.exitCode, 0);
    // Only the phrase of the keyword GBK can hold is written. The other keyword's phrase is left
    // out and the exit code stays 0.
    QCOMPARE(run.out, QByteArray("\xca\xd6\xbb\xfa \xbc\xdb\xb8\xf1\r\n")); // 手机 价格 in GBK
    // The main keyword is in every phrase, so skipping cannot help: exit code 3 and nothing
    // written.
    const Outcome refused = runCli(QStringList{"-m", "手机😀"} + skipping, "zh_CN.UTF-8");
    QCOMPARE(refused.exitCode, 3);
    QVERIFY2(refused.err.contains("主关键词含有 GBK 无法表示的字符"), refused.err.constData());
    QVERIFY(refused.out.isEmpty());
}

void TestCli::failsWithTheDocumentedExitCode_data()
{
    // KW, MISSING, SYMLINK, HARDLINK, NOWHERE and OUTFILE in the arguments and messages are
    // replaced by paths in the slot's temporary directory.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("keywords");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QByteArray plain("x\ny\n");
    QByteArray thousandKeywords;
    for (int i = 0; i < 1000; ++i)
        thousandKeywords += QByteArray::number(i) + '\n';
    QTest::newRow("unknown option") << QStringList{"-m", "a", "-k", "KW", "-w", "1", "--frobnicate"} << plain
                                    << 2 << "用法错误：未知选项 --frobnicate\n";
    QTest::newRow("option without its value")
        << QStringList{"-m", "a", "-k", "KW", "-w"} << plain << 2 << "用法错误：-w 缺少值\n";
    // The second keyword alone is 32,800 characters, so the second phrase passes a workbook cell's
    // 32,767 and the run ends with exit code 3.
    QTest::newRow("phrase longer than a workbook's cell")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-f", "xlsx", "-o", "OUTFILE"}
        << QByteArray("b\n") + QByteArray(32'800, 'x') << 3 << "第 2 条短语超过 Excel 单元格的 32,767 个字符";
    // The explicit length 10 is needed because the bytes hold NULs, which would otherwise end the
    // literal early.
    QTest::newRow("unpaired surrogate") << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-e", "utf-8"}
                                        << QByteArray("\xff\xfe"
                                                      "a\0\n\0\0\xd8\n\0",
                                                      10)
                                        << 3 << "含有无法编码的字符（不成对的 UTF-16 代理项）\n";
    // Scheme 5 is past the 1-to-4 range, a usage error.
    QTest::newRow("scheme out of range")
        << QStringList{"-m", "a", "-k", "KW", "-w", "5"} << plain << 2 << "用法错误：-w";
    // C(100,000, 4) is counted; 24 times it is past any count.
    QByteArray hundredThousandKeywords;
    for (int i = 0; i < 100'000; ++i)
        hundredThousandKeywords += QByteArray::number(i) + '\n';
    // The count itself cannot be made, so --count fails with exit code 3 instead of printing a
    // wrong number.
    QTest::newRow("every order past counting")
        << QStringList{"-m", "a", "-k", "KW", "-w", "4", "--any-order", "--count"} << hundredThousandKeywords
        << 3 << "组合数量过大：无法计数，无法生成。";
    QTest::newRow("--sep with --join")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-j", "none", "--sep", "+"} << plain << 2
        << "--sep 不可与 --join 同用";
    QTest::newRow("no main keyword") << QStringList{"-k", "KW", "-w", "1"} << plain << 2 << "缺少 -m";
    QTest::newRow("bad encoding") << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-e", "latin9"} << plain
                                  << 2 << "-e 的值“latin9”无效";
    // The largest int is refused as a length limit. The message gives the allowed range, 0 to
    // 10,000.
    QTest::newRow("length limit beyond the largest")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "--platform", "google", "--max-length", "2147483647"}
        << plain << 2 << "--max-length 的值“2147483647”无效：应为 0（不限）到 10000 的整数";
    // A missing keyword file is an I/O failure with exit code 1, not a usage error.
    QTest::newRow("missing keyword file") << QStringList{"-m", "a", "-k", "MISSING", "-w", "1"} << plain << 1
                                          << "无法读取 MISSING：文件不存在。";
    // The output's folder does not exist, so saving fails with exit code 1, and no folder is
    // created.
    QTest::newRow("output folder missing")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-o", "NOWHERE/out.txt"} << plain << 1
        << "无法保存文件 NOWHERE/out.txt";
    // 0x81 is no character in Windows-1252 and a double byte's first half in GB18030, Big5
    // and Shift-JIS.
    QTest::newRow("undecodable keywords")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1"} << QByteArray("a\n\x81\n") << 3
        << "无法读取 KW 中的关键词：无法确定文件的编码。";
    // Forced to read CSV, two columns cannot give a third: exit code 3.
    QTest::newRow("a column no row has")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "--input-format", "csv", "--column", "3"}
        << QByteArray("a,b\n1,2\n") << 3 << "无法读取 KW 中的关键词：没有第 3 列：文件只有 2 列。";
    // Plain lines count as one column, so --column 2 fails the same way.
    QTest::newRow("a second column of plain lines")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "--column", "2"} << plain << 3
        << "没有第 2 列：文件只有 1 列。";
    QTest::newRow("bad input encoding")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "--input-encoding", "klingon"} << plain << 2
        << "--input-encoding 的值“klingon”无效";
    QTest::newRow("bad input format")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "--input-format", "xls"} << plain << 2
        << "--input-format 的值“xls”无效";
    // The output is the keyword file by the same path, a symbolic link or a hard link. Each is
    // refused before writing, and the slot then checks the keywords are unchanged.
    QTest::newRow("output is the keyword file") << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-o", "KW"}
                                                << plain << 2 << "输出文件 KW 就是副关键词文件";
    QTest::newRow("output is the keyword file through a symbolic link")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-o", "SYMLINK"} << plain << 2 << "就是副关键词文件";
    QTest::newRow("output is the keyword file under another name")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-o", "HARDLINK"} << plain << 2
        << "就是副关键词文件";
    // C(1000,4) files at one phrase a file is past the 100,000-file limit. The run is refused with
    // exit code 2 before any folder or file is made.
    QTest::newRow("split into too many files")
        << QStringList{"-m", "a", "-k", "KW", "-w", "4", "--split", "1", "-o", "NOWHERE"} << thousandKeywords
        << 2 << "--split 1 将生成 41,417,124,750 个文件，超过上限 100,000 个";
    // Without skip, a keyword outside GBK fails with exit code 3, and the message suggests the
    // encodings that hold it.
    QTest::newRow("keyword outside GBK")
        << QStringList{"-m", "a", "-k", "KW", "-w", "1", "-e", "gbk"} << QByteArray("价格\n表情😀\n") << 3
        << "副关键词“表情😀”含有 GBK 无法表示的字符；请改用 -e utf-8 或 -e gb18030（要用 Excel 打开的文件用 "
           "-e "
           "utf-8-bom）";
    // The bad values below are all tried against a Microsoft bulk run of one keyword.
    const QStringList bulk{"-m", "a", "-k", "KW", "-w", "1", "-f", "msads-bulk"};
    // Each entry gives a row's name, the option and value to add, and a part of the expected
    // message.
    const struct {
        const char *name;
        QStringList option;
        const char *message;
    } badValues[] = {
        {"bid of letters", {"--bid", "abc"}, "--bid 的值“abc”无效：出价应为大于 0 的数"},
        {"bid with a currency sign", {"--bid", "￥1.5"}, "--bid 的值“￥1.5”无效：出价应为大于 0 的数"},
        {"negative bid", {"--bid=-1"}, "--bid 的值“-1”无效：出价应为大于 0 的数"},
        {"zero bid", {"--bid", "0.00"}, "--bid 的值“0.00”无效"},
        {"three decimals", {"--bid", "1.005"}, "--bid 的值“1.005”无效"},
        {"bid beyond the range", {"--bid", "1000.01"}, "出价超出平台的范围 0.01 到 1000.00"},
        {"address without a scheme",
         {"--url", "www.example.com"},
         "--url 的值“www.example.com”无效：网址应以 http://"},
        {"address of another scheme", {"--url", "ftp://example.com/"}, "--url 的值“ftp://example.com/”无效"},
        {"address without a host", {"--url", "https://"}, "--url 的值“https://”无效"},
        {"campaign with a line break",
         {"--campaign", "春季\n促销"},
         "--campaign 的值“春季\n促销”无效：名称不能含换行符"},
        {"ad group with a tab", {"--adgroup", "a\tb"}, "--adgroup 的值“a\tb”无效"},
        {"campaign of 129 characters", {"--campaign", QString(129, u'a')}, "名称最多 128 个字符"},
    };
    // Each bad value is a usage error with exit code 2 on the plain two-keyword file.
    for (const auto &bad : badValues)
        QTest::newRow(bad.name) << bulk + bad.option << plain << 2 << QString::fromUtf8(bad.message);
    // The Chinese-sheet rows use OUTFILE, so no workbook goes to standard output.
    const QStringList baidu{"-m", "a", "-k", "KW", "-w", "1", "-f", "cn-bulk", "-o", "OUTFILE"};
    // 19 Chinese characters count 38 bytes, past the 30-byte limit on a Baidu unit's name.
    QTest::newRow("baidu unit of 38 bytes")
        << baidu + QStringList{"--adgroup", "北京朝阳区手机维修服务中心官方网站首页"} << plain << 2
        << "--adgroup 的值“北京朝阳区手机维修服务中心官方网站首页”无效：名称最多 30 字节（汉字计 2）";
    // Baidu's bid range ends at 999.99, so 1000 is refused here though the Microsoft range takes
    // up to 1000.00.
    QTest::newRow("baidu bid beyond the range")
        << baidu + QStringList{"--bid", "1000"} << plain << 2 << "出价超出平台的范围 0.01 到 999.99";
    QTest::newRow("sheet of no chinese platform")
        << baidu + QStringList{"--sheet", "google"} << plain << 2
        << "--sheet 的值“google”无效：应为 baidu、360、sogou 或 shenma";
    // A Chinese sheet takes one match type per keyword, so three types are refused.
    QTest::newRow("several match types in a chinese sheet")
        << baidu + QStringList{"--match", "broad,phrase,exact"} << plain << 2
        << "-f cn-bulk 只能用一种 --match：百度等中文平台每个推广单元中同一关键词只能有一种匹配方式";
}

void TestCli::failsWithTheDocumentedExitCode()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, keywords);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString keywordPath = keywordFile(dir, keywords);
    // The files expected in the folder afterwards: the keyword file plus any link made for the
    // row. A failing run must add nothing.
    QStringList entries{"kw.txt"};
    if (arguments.contains("SYMLINK"))
        QVERIFY(QFile::link(keywordPath, dir.filePath(entries.emplaceBack("link"))));
    if (arguments.contains("HARDLINK"))
        QCOMPARE(::link(QFile::encodeName(keywordPath),
                        QFile::encodeName(dir.filePath(entries.emplaceBack("same")))),
                 0);
    // Placeholders in the arguments become paths inside the temporary directory.
    for (QString &argument : arguments) {
        argument.replace("KW", keywordPath).replace("MISSING", dir.filePath("missing.txt"));
        argument.replace("SYMLINK", dir.filePath("link")).replace("HARDLINK", dir.filePath("same"));
        argument.replace("NOWHERE", dir.filePath("nowhere")).replace("OUTFILE", dir.filePath("out.xlsx"));
    }
    // Only the placeholders a message can hold are replaced in it.
    message.replace("KW", keywordPath)
        .replace("MISSING", dir.filePath("missing.txt"))
        .replace("NOWHERE", dir.filePath("nowhere"));
    const Outcome run = runCli(arguments, "zh_CN.UTF-8");
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    // Rows give only a part of each message, so containment is checked, not equality.
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    entries.sort();
    // No output, temporary or partial file may be left, and the keyword file must keep its bytes.
    QCOMPARE(entriesOf(dir.path()), entries);
    QCOMPARE(readFile(keywordPath), keywords);
}

// cron and containers run without a locale: "system" then means UTF-8, as in Qt and Python.
void TestCli::writesChineseUnderTheCLocale()
{
    // Under the C locale, the default output is UTF-8: the Chinese phrases arrive as UTF-8 bytes
    // with CR LF.
    const Outcome run = runCli({"-m", "手机", "-k", "-", "-w", "1"}, "C", "价格\n品牌\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("手机 价格\r\n手机 品牌\r\n"));
}

void TestCli::writesWellFormedValues()
{
    const Outcome run =
        runCli({"-m", "a", "-k", "-", "-w", "1", "-f", "google-editor", "--bid", "0.5", "--url",
                "https://例子.cn/a?b=1", "--campaign", "春季促销", "--match", "broad,exact"},
               "C.UTF-8", "x\n");
    QCOMPARE(run.exitCode, 0);
    // A Google Ads Editor file starts with a UTF-8 byte-order mark. Each phrase gets one row per
    // match type, with the bid and address repeated, and the ad group named by the main keyword.
    QCOMPARE(run.out, QByteArray("\xEF\xBB\xBF"
                                 "Campaign,Ad Group,Keyword,Criterion Type,Max CPC,Final URL\r\n"
                                 "春季促销,a,a x,Broad,0.5,https://例子.cn/a?b=1\r\n"
                                 "春季促销,a,a x,Exact,0.5,https://例子.cn/a?b=1\r\n"));
}

// Standard output is one file: each run's ad group is created once, before its first keyword.
void TestCli::microsoftBulkCreatesTheAdGroupOfEachRun()
{
    const Outcome run =
        runCli({"-m", "甲", "-m", "乙", "-k", "-", "-w", "1", "-f", "msads-bulk", "-e", "utf-8"}, "C.UTF-8",
               "x\ny\n");
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromUtf8(run.out);
    // The output is parsed as CSV so that fields are compared cell by cell, whatever quoting the
    // tool used.
    tarvique::DelimitedReader reader(text, u',');
    QStringList records;
    for (QStringList cells; reader.readRow(cells);)
        records.append(cells.mid(0, 9).join(u'|'));
    // The first two records are skipped. Then, for each main keyword in turn, comes one Ad Group
    // record followed by its Keyword records.
    QCOMPARE(records.mid(2), (QStringList{"Ad Group|Active|||甲|甲|||", "Keyword|Active|||甲|甲|||甲 x",
                                          "Keyword|Active|||甲|甲|||甲 y", "Ad Group|Active|||乙|乙|||",
                                          "Keyword|Active|||乙|乙|||乙 x", "Keyword|Active|||乙|乙|||乙 y"}));
}

// A csv checked against a platform names the phrases a spreadsheet would run; --csv-guard
// writes them as text instead. txt and workbooks are no spreadsheet's text.
void TestCli::csvFormulasAreFlaggedOrGuarded()
{
    const QByteArray keywords = "=SUM(1)\n手机\n-免费\n";
    // An empty main keyword with "-j none" makes each phrase equal to its keyword, so the leading
    // = and - reach the cells.
    const QStringList csv{"-m",   "",   "-k",    "-",          "-w",    "1",  "-j",
                          "none", "-e", "utf-8", "--platform", "baidu", "-f", "csv"};
    const Outcome flagged = runCli(csv, "zh_CN.UTF-8", keywords);
    QCOMPARE(flagged.exitCode, 0);
    // Without --csv-guard the cells are written unchanged, and only standard error warns.
    QCOMPARE(flagged.out, QByteArray("关键词\r\n=SUM(1)\r\n手机\r\n-免费\r\n"));
    // Each warning names the phrase's number, its text, and the starting character a spreadsheet
    // would read as a formula.
    QVERIFY2(flagged.err.contains("1\t=SUM(1)\t以 = 开头，表格软件会当作公式\n"), flagged.err.constData());
    QVERIFY2(flagged.err.contains("3\t-免费\t以 - 开头，表格软件会当作公式\n"), flagged.err.constData());
    const Outcome english = runCli(csv, "C.UTF-8", keywords);
    QVERIFY2(english.err.contains("1\t=SUM(1)\tstarts with =: a spreadsheet takes it for a formula\n"),
             english.err.constData());

    const Outcome guarded = runCli(csv + QStringList{"--csv-guard"}, "zh_CN.UTF-8", keywords);
    QCOMPARE(guarded.exitCode, 0);
    // --csv-guard puts an apostrophe before each such cell and quotes it. The other cell is
    // untouched, and no warning is given.
    QCOMPARE(guarded.out, QByteArray("关键词\r\n\"'=SUM(1)\"\r\n手机\r\n\"'-免费\"\r\n"));
    QVERIFY2(guarded.err.isEmpty(), guarded.err.constData());

    const Outcome text =
        runCli({"-m", "", "-k", "-", "-w", "1", "-j", "none", "-e", "utf-8", "--platform", "baidu"},
               "C.UTF-8", keywords);
    // Text output is checked against Baidu as well, but formula warnings are not given for it.
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.err.isEmpty(), text.err.constData());

    // --csv-guard with a bulk workbook format is a usage error with exit code 2.
    const Outcome workbook = runCli({"-m", "", "-k", "-", "-w", "1", "-f", "google-editor", "--csv-guard"},
                                    "zh_CN.UTF-8", keywords);
    QCOMPARE(workbook.exitCode, 2);
    QVERIFY2(QString::fromUtf8(workbook.err).contains("--csv-guard 只用于 csv 和 tsv 格式"),
             workbook.err.constData());
}

void TestCli::speaksTheUsersLanguage()
{
    const Outcome chinese = runCli({"--help"}, "zh_CN.UTF-8");
    QCOMPARE(chinese.exitCode, 0);
    QVERIFY(chinese.out.contains("示例："));
    // In the Chinese help, the examples come before the option list.
    QVERIFY(chinese.out.indexOf("示例：") < chinese.out.indexOf("--main"));
    const Outcome english = runCli({"-w", "1"}, "en_US.UTF-8");
    QCOMPARE(english.exitCode, 2);
    // A usage error in English names what is missing and points to --help.
    QVERIFY2(english.err.startsWith("usage error: -m is missing"), english.err.constData());
    QVERIFY(english.err.contains("--help"));
    const Outcome version = runCli({"--version"});
    QVERIFY(version.out.startsWith("tarvique-cli "));
}

void TestCli::optionValuesIgnoreCase()
{
    QTemporaryDir dir;
    // The list ends with --platform, so the first value each run adds is the platform's.
    const QStringList common{"-m", "m", "-k", keywordFile(dir, "a\nb\n"), "-w", "1-2", "--platform"};
    const Outcome lower = runCli(common
                                 + QStringList{"baidu", "-f", "csv", "-e", "utf-8", "--eol", "lf", "-j",
                                               "none", "--on-violation", "skip"});
    const Outcome upper = runCli(common
                                 + QStringList{"BAIDU", "-f", "CSV", "-e", "UTF-8", "--eol", "LF", "-j",
                                               "None", "--on-violation", "SKIP"});
    QCOMPARE(lower.exitCode, 0);
    QCOMPARE(upper.exitCode, 0);
    QCOMPARE(upper.out, lower.out);
    // Either case gives the same bytes: the CSV header, then ma, mb, mab, with LF line ends and no
    // byte-order mark.
    QCOMPARE(upper.out, QByteArray("关键词\nma\nmb\nmab\n"));
}

// An emoji is one character of the eight a separator may have.
void TestCli::separatorCountsCharacters()
{
    QTemporaryDir dir;
    const Outcome run =
        runCli({"-m", "m", "-k", keywordFile(dir, "a\n"), "-w", "1", "--sep", "😀😀😀😀😀", "-e", "utf-8"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("m😀😀😀😀😀a\r\n"));
}

// Phrases left out are listed up to 20, then counted; -q says nothing.
void TestCli::skippedPhrasesAreSummed()
{
    QTemporaryDir dir;
    QByteArray keywords = "ok\n";
    // Each of the 21 keywords makes a phrase like "m k0" plus 40 x's. At 44 bytes, that is over
    // Baidu's 40.
    for (int i = 0; i < 21; ++i)
        keywords += "k" + QByteArray::number(i) + QByteArray(40, 'x') + '\n';
    const QStringList arguments{"-m", "m",          "-k",    keywordFile(dir, keywords), "-w",
                                "1",  "--platform", "baidu", "--on-violation",           "skip"};
    const Outcome run = runCli(arguments, "zh_CN.UTF-8");
    QCOMPARE(run.exitCode, 0);
    // Only the phrase of "ok" is written.
    QCOMPARE(run.out, QByteArray("m ok\r\n"));
    const QList<QByteArray> lines = run.err.split('\n');
    // Twenty listed phrases, the summary line, and the empty piece after the final newline make
    // 22.
    QCOMPARE(lines.size(), 22);
    // The first listed phrase is number 2, since number 1, "m ok", passed.
    QVERIFY2(lines[0].startsWith("2\tm k0x"), lines[0].constData());
    QCOMPARE(lines[20], QByteArray("tarvique-cli: 已跳过 21 条不符合百度要求的短语（上面列出前 20 条）。"));
    // -q silences both the list and the summary, while the output is the same.
    const Outcome quiet = runCli(arguments + QStringList{"-q"}, "zh_CN.UTF-8");
    QCOMPARE(quiet.out, run.out);
    QCOMPARE(quiet.err, QByteArray());
}

void TestCli::wordsReadFailuresAndViolationsInTheUsersLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("message");
    // The relative name is looked up in the working directory and appears in the message as given.
    const QStringList missing{"-m", "a", "-k", "nofile.txt", "-w", "1"};
    // Baidu at 10 bytes: 手机 SEO优化 is 12.
    const QStringList tooLong{"-m",         "手机",  "-k",           "KW", "-w", "1",
                              "--platform", "baidu", "--max-length", "10", "-o", "OUT"};
    QTest::newRow("missing file, English")
        << missing << QByteArray("en_US.UTF-8")
        << "tarvique-cli: cannot read nofile.txt: the file does not exist.\n";
    QTest::newRow("missing file, Chinese")
        << missing << QByteArray("zh_CN.UTF-8") << "tarvique-cli: 无法读取 nofile.txt：文件不存在。\n";
    QTest::newRow("violation, English")
        << tooLong << QByteArray("en_US.UTF-8")
        << "2\t手机 SEO优化\tlonger than 10 bytes (a Chinese character counts 2; now 12)\n";
    QTest::newRow("violation, Chinese")
        << tooLong << QByteArray("zh_CN.UTF-8") << "2\t手机 SEO优化\t超过 10 字节（汉字计 2，当前 12）\n";
}

void TestCli::wordsReadFailuresAndViolationsInTheUsersLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, locale);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString keywords = keywordFile(dir, "价格\nSEO优化\n");
    // KW and OUT become paths inside the temporary directory.
    for (QString &argument : arguments)
        argument.replace("KW", keywords).replace("OUT", dir.filePath("out.txt"));
    const Outcome run = runCli(arguments, locale);
    QCOMPARE(QString::fromUtf8(run.err), message);
}

// Ctrl+C part-way: the exit code says so and the file named with -o is as it was.
void TestCli::interruptedRunLeavesTheOldFile()
{
    QTemporaryDir dir;
    QStringList keywords;
    // 200 keywords under scheme 4 make C(200,4) = 64,684,950 phrases, far more than can be written
    // before the interrupt.
    for (int i = 0; i < 200; ++i)
        keywords.append(QString("关键词%1").arg(i));
    const QString keywordPath = keywordFile(dir, keywords.join('\n').toUtf8());
    const QString output = dir.filePath("out.txt");
    // The earlier content that must survive the interrupted run.
    QVERIFY(writeFile(output, "old file"));
    QProcess cli;
    cli.start(TARVIQUE_CLI, {"-m", "手机", "-k", keywordPath, "-w", "4", "-o", output, "-e", "utf-8"});
    QVERIFY(cli.waitForStarted());
    // Well under way: more than 10 MB written (the file being written has no name yet).
    QVERIFY(QTest::qWaitFor([&] { return bytesWrittenBy(cli.processId()) > 10'000'000; }, 60000));
    ::kill(pid_t(cli.processId()), SIGINT);
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    // 130 is 128 plus SIGINT's number 2, the shell's convention for a run ended by Ctrl+C.
    QCOMPARE(cli.exitCode(), 130);
    QCOMPARE(readFile(output), QByteArray("old file"));
    // Nothing besides the keyword file and the old output remains, so the unnamed file being
    // written is gone too.
    QCOMPARE(entriesOf(dir.path()), (QStringList{"kw.txt", "out.txt"}));
}

// A device or a pipe named with -o stays what it is: a rename would put a regular file in
// its place.
void TestCli::writesStraightIntoDevicesAndPipes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("start");
    // The CSV begins with its byte-order mark and header. A workbook begins with the zip local
    // file signature.
    QTest::newRow("csv") << "csv" << QByteArray("\xEF\xBB\xBF关键词\r\nm a\r\n");
    QTest::newRow("xlsx") << "xlsx" << QByteArray("PK\x03\x04");
}

void TestCli::writesStraightIntoDevicesAndPipes()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    const QString keywords = keywordFile(dir, "a\n");
    // The output is the null device, which must accept both a text file and a workbook.
    const Outcome toNull = runCli({"-m", "m", "-k", keywords, "-w", "1", "-f", format, "-o", "/dev/null"});
    QCOMPARE(toNull.exitCode, 0);
    // /dev/null is still a character device afterwards, not replaced by a file.
    QVERIFY(isCharacterDevice("/dev/null"));
    const QString pipe = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess reader;
    // cat opens the pipe for reading first, so the tool's open for writing can complete, and it
    // collects what the tool writes.
    reader.start("cat", {pipe});
    QVERIFY(reader.waitForStarted());
    const Outcome toPipe = runCli({"-m", "m", "-k", keywords, "-w", "1", "-f", format, "-o", pipe});
    // cat ends once the tool closes its end of the pipe.
    QVERIFY(reader.waitForFinished());
    QCOMPARE(toPipe.exitCode, 0);
    QVERIFY(reader.readAllStandardOutput().startsWith(start));
    // The FIFO still exists and is still no regular file.
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    QCOMPARE(entriesOf(dir.path()), QStringList{"kw.txt"}); // a FIFO is no file; no temporary one left
}

void TestCli::failedWritesOnStandardOutputFail_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("phrases") << QStringList{"-w", "1"};
    QTest::newRow("csv") << QStringList{"-w", "1", "-f", "csv"};
    QTest::newRow("count") << QStringList{"-w", "1", "--count"};
    QTest::newRow("help") << QStringList{"--help"};
}

void TestCli::failedWritesOnStandardOutputFail()
{
    QFETCH(QStringList, options);
    if (!isCharacterDevice("/dev/full"))
        QSKIP("needs the device /dev/full");
    QTemporaryDir dir;
    // "true" does nothing, so only the redirection of standard output to /dev/full acts. Each
    // write there fails with ENOSPC.
    const Outcome run =
        runCliAfter("true", QStringList{"-m", "m", "-k", keywordFile(dir, "a\n")} + options, "> /dev/full");
    QCOMPARE(run.exitCode, 1);
    // Every kind of output, --help included, fails with exit code 1 and one message giving the
    // system's reason.
    QCOMPARE(run.err, QByteArray("tarvique-cli: cannot write to standard output: No space left on device\n"));
}

void TestCli::workbooksCutShortAreFailures_data()
{
    QTest::addColumn<int>("limitKb");
    QTest::addColumn<QString>("reason");
    // 1,225 rows: the sheet is over 64 KB, the zip around it well under.
    QTest::newRow("sheet cut short, zip whole") << 64 << "the workbook was cut short";
    // The smaller limit stops the file write itself, and the system's reason appears in the
    // message.
    QTest::newRow("zip cut short") << 8 << "File too large";
}

// Under a file size limit a workbook is not reported saved, and libxlsxwriter's own lines
// stay off the terminal.
void TestCli::workbooksCutShortAreFailures()
{
    QFETCH(int, limitKb);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QStringList keywords;
    for (int i = 0; i < 50; ++i)
        keywords.append(QString("关键词%1").arg(i));
    const QStringList arguments{"-m", "m",
                                "-k", keywordFile(dir, keywords.join('\n').toUtf8()),
                                "-w", "2",
                                "-f", "xlsx",
                                "-o", dir.filePath("out.xlsx")};
    // ulimit -f caps the size of files the tool may write, per row of the table.
    const Outcome run = runCliAfter(QString("ulimit -f %1").arg(limitKb), arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).startsWith("tarvique-cli: cannot save " + dir.filePath("out.xlsx")),
             run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(reason), run.err.constData());
    // Exactly one line on standard error: the tool's own message and nothing from the library.
    QCOMPARE(run.err.count('\n'), 1);
    // A workbook cut short is removed, leaving only the keyword file.
    QCOMPARE(entriesOf(dir.path()), QStringList{"kw.txt"});
}

// Ctrl+C with a file a phrase: heard at the next file, not thousands of files later. The
// files finished stay whole; the one in hand goes with its temporary file.
void TestCli::interruptedSplitStopsAtTheFileInHand()
{
    QTemporaryDir dir;
    QStringList keywords;
    for (int i = 0; i < 320; ++i)
        keywords.append(QString::number(i));
    // 320 keywords under scheme 2 make C(320,2) = 51,040 phrases, one a file.
    const qint64 total = choose(320, 2);
    QProcess cli;
    cli.start(TARVIQUE_CLI, {"-m", "m", "-k", keywordFile(dir, keywords.join('\n').toUtf8()), "-w", "2", "-f",
                             "csv", "-e", "utf-8", "--split", "1", "-o", dir.filePath("p.csv")});
    QVERIFY(cli.waitForStarted());
    // With over 9,999 parts the numbers take five digits. The signal is sent once the tenth part
    // exists.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("p_00010.csv")); }, 60000));
    ::kill(pid_t(cli.processId()), SIGINT);
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 130);
    const QStringList parts = QDir(dir.path()).entryList({"p_*.csv"}, QDir::Files | QDir::Hidden);
    // Stopping must come long before the last part, here before half of them.
    QVERIFY2(parts.size() < total / 2, qPrintable(QString::number(parts.size())));
    for (const QString &part : parts)
        QVERIFY2(readFile(dir.filePath(part)).startsWith("关键词\r\nm "), qPrintable(part));
    // Hidden files are counted too: the parts plus the keyword file are all there is, so no
    // temporary file remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), parts.size() + 1);
}

// A client's project: the main keyword, the keywords' box and the campaign's settings.
tarvique::Project clientProject()
{
    tarvique::Project project;
    project.name = "客户A";
    project.mainKeyword = "北京";
    // The keyword box includes a line of only a space, which gives no keyword.
    project.keywords = "鲜花\n速递\n \n礼盒\n";
    project.list = "北京鲜花\n";
    // A custom "+" joiner, one CSV exact column, a Baidu 10-byte limit with skip, two phrases a
    // file, and formula guarding, all from the project.
    project.settings = {{"join/mode", "custom"},         {"join/custom", "+"},
                        {"export/format", "csv"},        {"export/match", QStringList{"exact"}},
                        {"export/encoding", "utf-8"},    {"export/eol", "lf"},
                        {"check/platform", "baidu"},     {"check/onViolation", "skip"},
                        {"check/baidu/maxLength", "10"}, {"export/split", "2"},
                        {"export/csvGuard", "true"}};
    return project;
}

void TestCli::projectGivesKeywordsAndSettings()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("客户A.tvq");
    QCOMPARE(tarvique::writeProject(clientProject(), project).outcome, tarvique::SaveResult::Saved);
    const QString keywords = dir.filePath("kw.txt");
    QVERIFY(writeFile(keywords, "鲜花\n速递\n礼盒\n"));
    // The project gives the main keyword, the keywords and every setting. The command line adds
    // only the schemes and the output.
    const Outcome byProject = runCli({"--project", project, "-w", "1-2", "-o", dir.filePath("p.csv")});
    QCOMPARE(byProject.exitCode, 0);
    // The same as options; the temporary folder's path holds no blank.
    const Outcome byOptions =
        runCli(QString("-m 北京 -k %1 -w 1-2 --sep + -f csv --match exact -e utf-8 --eol lf "
                       "--platform baidu --max-length 10 --on-violation skip --split 2 "
                       "--csv-guard -o %2")
                   .arg(keywords, dir.filePath("o.csv"))
                   .split(u' '));
    QCOMPARE(byOptions.exitCode, 0);
    // 北京+鲜花+速递 is 14 bytes as Baidu counts: left out by the project's own limit.
    QCOMPARE(readFile(dir.filePath("p_001.csv")), "关键词,匹配方式\n北京+鲜花,精确\n北京+速递,精确\n");
    for (const char *part : {"_001", "_002"})
        QCOMPARE(readFile(dir.filePath(QString("p%1.csv").arg(part))),
                 readFile(dir.filePath(QString("o%1.csv").arg(part))));
    // Every scheme-2 phrase is 14 bytes and skipped, so only the third scheme-1 phrase goes into a
    // second part.
    QVERIFY(!QFile::exists(dir.filePath("p_003.csv")));
}

void TestCli::commandLineOverridesTheProject()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("a.tvq");
    QCOMPARE(tarvique::writeProject(clientProject(), project).outcome, tarvique::SaveResult::Saved);
    QVERIFY(writeFile(dir.filePath("kw.txt"), "手机\n"));
    // The split is for files: standard output takes the run in one.
    const Outcome outcome = runCli({"--project", project, "-w", "1", "-m", "上海", "-j", "none", "-f", "txt",
                                    "--match", "phrase", "--max-length", "0"});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, "\"上海鲜花\"\n\"上海速递\"\n\"上海礼盒\"\n");
    // -k replaces the project's keywords and --sep its joiner, while the main keyword still comes
    // from the project.
    const Outcome ownKeywords = runCli({"--project", project, "-w", "1", "-k", dir.filePath("kw.txt"), "-f",
                                        "txt", "--match", "broad", "--sep", "-"});
    QCOMPARE(ownKeywords.exitCode, 0);
    QCOMPARE(ownKeywords.out, "北京-手机\n");
}

void TestCli::damagedProjectFailsWithItsReason()
{
    QTemporaryDir dir;
    const QString project = dir.filePath("a.tvq");
    // Text that is no project is refused with exit code 1 and a reason in the user's language.
    QVERIFY(writeFile(project, "not a zip"));
    const Outcome chinese = runCli({"--project", project, "-w", "1"}, "zh_CN.UTF-8");
    QCOMPARE(chinese.exitCode, 1);
    QCOMPARE(QString::fromUtf8(chinese.err),
             QString("无法打开项目 %1：不是 Tarvique 项目文件\n").arg(project));
    QVERIFY(chinese.out.isEmpty());
    // A project that does not exist is refused in English under the default C.UTF-8 locale, with
    // the system's reason after the colon.
    const Outcome english = runCli({"--project", dir.filePath("none.tvq"), "-w", "1"});
    QCOMPARE(english.exitCode, 1);
    const QByteArray start = "cannot open the project " + dir.filePath("none.tvq").toUtf8() + ": ";
    QVERIFY(english.err.startsWith(start));
}

void TestCli::newFilesFollowTheUmask_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("txt") << QStringList{"-o", "out.txt"} << QStringList{"out.txt"};
    QTest::newRow("xlsx") << QStringList{"-f", "xlsx", "-o", "out.xlsx"} << QStringList{"out.xlsx"};
    QTest::newRow("bulk sheet") << QStringList{"-f", "cn-bulk", "-o", "out.xlsx"} << QStringList{"out.xlsx"};
    // A split workbook and a split CSV each write two parts for the two keywords.
    QTest::newRow("split workbook") << QStringList{"-f", "xlsx", "--split", "1", "-o", "out.xlsx"}
                                    << QStringList{"out_001.xlsx", "out_002.xlsx"};
    QTest::newRow("split csv") << QStringList{"-f", "csv", "--split", "1", "-o", "out.csv"}
                               << QStringList{"out_001.csv", "out_002.csv"};
}

// New files get what the umask allows; a file replaced keeps its mode.
void TestCli::newFilesFollowTheUmask()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    const QStringList arguments =
        QStringList{"-m", "m", "-k", keywordFile(dir, "a\nb\n"), "-w", "1"} + options;
    // The run starts inside the temporary directory, so the relative -o names land there.
    const QString inFolder = "cd '" + dir.path() + "'";
    // Under umask 077, new files get 0666 with the group and other bits cleared, which is 0600.
    QCOMPARE(runCliAfter(inFolder + "; umask 077", arguments).exitCode, 0);
    const auto modeOf = [&dir](const QString &file) {
        struct stat status {
        };
        ::stat(QFile::encodeName(dir.filePath(file)).constData(), &status);
        return status.st_mode & 07777;
    };
    for (const QString &file : files)
        QCOMPARE(modeOf(file), mode_t(0600));
    // The first file is set to 0640 before a second run under umask 022.
    QVERIFY(QFile::setPermissions(dir.filePath(files[0]),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    QCOMPARE(runCliAfter(inFolder + "; umask 022", arguments).exitCode, 0);
    // Replacing the file keeps 0640 rather than taking the 0644 a new file would get.
    QCOMPARE(modeOf(files[0]), mode_t(0640));
}

namespace {

// Three group files in a directory: 地域, 产品, 修饰.
QStringList groupOptions(const QTemporaryDir &dir)
{
    // Each call rewrites the three group files, and the options name each group with name=path.
    writeFile(dir.filePath("r.txt"), "北京\n上海\n");
    writeFile(dir.filePath("p.txt"), "鲜花\n鲜花速递\n");
    writeFile(dir.filePath("m.txt"), "速递\n礼盒\n");
    return {"--group", "地域=" + dir.filePath("r.txt"), "--group", "产品=" + dir.filePath("p.txt"),
            "--group", "修饰=" + dir.filePath("m.txt")};
}

// The lines in a workbook's second column, headed 关键词, as an account's export has them.
bool writeKeywordSheet(const QString &path, const QStringList &lines)
{
    // The sheet is given its row count, the header plus one row a line.
    tarvique::XlsxFile sheet(path, lines.size() + 1);
    // The header puts 关键词 in the second column, as an account's export has it.
    if (!sheet.begin({{u"计划"_qs, u"关键词"_qs}}))
        return false;
    for (const QString &line : lines) {
        tarvique::TableRow row;
        row.fields[0] = u"计划1";
        row.fields[1] = line;
        // count says how many of the row's fields hold cells, here both.
        row.count = 2;
        if (!sheet.row(row))
            return false;
    }
    // The workbook counts as written only when commit reports it saved.
    return sheet.commit().outcome == tarvique::SaveResult::Saved;
}

} // namespace

void TestCli::groupRunsRefuseWhatCannotRun_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("named"); // in the message
    // Group runs build phrases from groups, so -m, -w and --any-order are refused.
    QTest::newRow("with -m") << QStringList{"-m", "x"} << "-m";
    QTest::newRow("with -w") << QStringList{"-w", "1"} << "-w";
    QTest::newRow("with --any-order") << QStringList{"--any-order"} << "--any-order";
    QTest::newRow("unknown group in a pattern") << QStringList{"--pattern", "地域 颜色"} << "颜色";
    QTest::newRow("unknown optional group") << QStringList{"--optional", "颜色"} << "颜色";
    // Four groups added to the three make seven. The seventh is named in the refusal.
    QTest::newRow("a seventh group") << QStringList{"--group", "四=/dev/null", "--group", "五=/dev/null",
                                                    "--group", "六=/dev/null", "--group", "七=/dev/null"}
                                     << "七";
    // A group file of blanks and empty lines yields no word, and the group is refused.
    QTest::newRow("an empty group") << QStringList{"--group", "空=DIR/blank.txt"} << "空";
    QTest::newRow("a name twice") << QStringList{"--group", "地域=/dev/null"} << "地域";
    QTest::newRow("no name") << QStringList{"--group", "=/dev/null"} << "--group";
    QTest::newRow("bad range") << QStringList{"--chars", "9-3"} << "--chars";
    QTest::newRow("ad groups of a text file") << QStringList{"--adgroup-by", "地域"} << "--adgroup-by";
    // The output path is one group's keyword file.
    QTest::newRow("output over a group's file") << QStringList{"-o", "DIR/p.txt"} << "p.txt";
    // 8 × 12,501 phrases, one a file: past the limit of 100,000 by 8.
    QTest::newRow("split into too many files")
        << QStringList{"--group", "数=DIR/numbers.txt", "--split", "1", "-o", "DIR/out.txt"} << "100,008";
}

void TestCli::groupRunsRefuseWhatCannotRun()
{
    QFETCH(QStringList, options);
    QFETCH(QString, named);
    QTemporaryDir dir;
    writeFile(dir.filePath("blank.txt"), " \n\n");
    QByteArray numbers;
    for (int i = 0; i < 12'501; ++i)
        numbers += QByteArray::number(i) + '\n';
    writeFile(dir.filePath("numbers.txt"), numbers);
    // DIR becomes the temporary directory, and the three groups come first in every run.
    const Outcome run = runCli(groupOptions(dir) + options.replaceInStrings(u"DIR"_qs, dir.path()));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(named), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

// Patterns, filters and the count; group options without --group are refused.
void TestCli::groupRunsCombineFilterAndCount()
{
    QTemporaryDir dir;
    const QStringList patterns{"--pattern", "地域 产品", "--pattern", "产品 修饰 地域",
                               "-j",        "none",      "--eol",     "lf"};
    // --without drops phrases holding 礼盒. --no-repeat drops 鲜花速递 followed by 速递, leaving pattern
    // 2's 鲜花+速递 with each 地域.
    const Outcome run =
        runCli(groupOptions(dir) + patterns + QStringList{"--no-repeat", "--without", "礼盒"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out),
             u"北京鲜花\n北京鲜花速递\n上海鲜花\n上海鲜花速递\n鲜花速递北京\n鲜花速递上海\n"_qs);
    const Outcome exact = runCli(groupOptions(dir) + patterns + QStringList{"--optional", "地域", "--count"});
    QCOMPARE(exact.exitCode, 0);
    QCOMPARE(exact.out, "18\n"); // 2 without 地域 + 4 with it, then 2 × 2 × 3
    const Outcome atMost = runCli(groupOptions(dir) + patterns + QStringList{"--no-repeat", "--count"});
    // Without --optional, the count is 4 for the first pattern plus 2 × 2 × 2 = 8 for the second.
    // Filtering is not applied to the count, so standard error calls 12 an upper bound.
    QCOMPARE(atMost.out, "12\n");
    QVERIFY2(atMost.err.contains("at most 12"), atMost.err.constData());
    // --no-repeat without --group is a usage error with exit code 2.
    const Outcome alone = runCli({"-m", "x", "-k", dir.filePath("r.txt"), "-w", "1", "--no-repeat"});
    QCOMPARE(alone.exitCode, 2);
    QVERIFY2(alone.err.contains("--no-repeat needs --group"), alone.err.constData());
}

// The lines of an account's keywords in the kinds of file it exports: plain text, a table
// (its 关键词 column taken) or a workbook.
void TestCli::excludeListIsReadFromAnyKeywordFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("codec"); // of a text file
    QTest::newRow("UTF-8") << "old.txt" << QByteArray("UTF-8");
    QTest::newRow("GBK") << "old.txt" << QByteArray("GBK");
    QTest::newRow("GBK table") << "old.csv" << QByteArray("GBK");
    QTest::newRow("workbook") << "old.xlsx" << QByteArray();
}

// Lines compared as tidied, Latin case aside: " 北京  鲜花" and "上海 鲜花速递" are left out.
void TestCli::excludeListIsReadFromAnyKeywordFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, codec);
    QTemporaryDir dir;
    // The first line has extra spaces, which tidying removes before comparison.
    const QStringList lines{u" 北京  鲜花"_qs,   u"上海 鲜花速递"_qs, u"广州 鲜花"_qs,
                            u"深圳 鲜花礼盒"_qs, u"杭州 鲜花速递"_qs, u"南京 鲜花店"_qs};
    const QString path = dir.filePath(file);
    if (file.endsWith(u".xlsx")) {
        QVERIFY(writeKeywordSheet(path, lines));
    } else {
        QString text;
        for (const QString &line : lines)
            text += (file.endsWith(u".csv") ? u"计划1,\"" + line + u"\"" : line) + u"\r\n";
        if (file.endsWith(u".csv"))
            text.prepend(u"计划,关键词\r\n"_qs);
        // Text files are written in the row's encoding, so GBK input is detected as well as UTF-8.
        QVERIFY(writeFile(path, QStringEncoder(codec.constData()).encode(text)));
    }
    const Outcome run =
        runCli(groupOptions(dir).mid(0, 4) + QStringList{"--exclude-list", path, "--eol", "lf"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), u"北京 鲜花速递\n上海 鲜花\n"_qs);
}

// UTF-16 is put together from whole lines, the others from each word's bytes.
void TestCli::groupLinesAreWrittenInEachEncoding_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    // Numbering and CR LF are the defaults when no --eol is given.
    const QString numbered = u"1. 北京 鲜花\r\n2. 北京 鲜花速递\r\n3. 上海 鲜花\r\n4. 上海 鲜花速递\r\n"_qs;
    QTest::newRow("UTF-8, numbered") << QStringList{"-e", "utf-8", "--numbered"} << QByteArray("UTF-8")
                                     << numbered;
    QTest::newRow("GBK, lf") << QStringList{"-e", "gbk", "--eol", "lf"} << QByteArray("GBK")
                             << u"北京 鲜花\n北京 鲜花速递\n上海 鲜花\n上海 鲜花速递\n"_qs;
    // The expected text carries the byte-order mark the -e value asks for.
    QTest::newRow("UTF-16, numbered") << QStringList{"-e", "utf-16le-bom", "--numbered"}
                                      << QByteArray("UTF-16LE") << u"\uFEFF"_qs + numbered;
}

void TestCli::groupLinesAreWrittenInEachEncoding()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const Outcome run =
        runCli(groupOptions(dir).mid(0, 4) + options + QStringList{"-o", dir.filePath("out.txt")});
    QCOMPARE(run.exitCode, 0);
    QStringEncoder encoder(codec.constData());
    // The expected text is encoded with the row's codec and compared byte for byte with the file.
    QCOMPARE(readFile(dir.filePath("out.txt")), QByteArray(encoder.encode(text)));
}

void TestCli::adGroupsAreNamedByAGroupsWord_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("adGroups"); // of each row, in order
    // Pattern 地域 产品 gives 北京, 北京, 上海, 上海. Then 产品 地域 alternates 北京, 上海, 北京, 上海.
    QTest::newRow("workbook") << "b.xlsx" << QStringList{}
                              << QStringList{"北京", "北京", "上海", "上海", "北京", "上海", "北京", "上海"};
    // One row a group: each 地域 word's numbers go on where they left off, so 北京 reaches _003 and
    // _004 in the second pattern.
    QTest::newRow("csv, numbered on past the limit")
        << "b.csv" << QStringList{"--per-adgroup", "1", "-e", "utf-8"}
        << QStringList{"北京_001", "北京_002", "上海_001", "上海_002",
                       "北京_003", "上海_003", "北京_004", "上海_004"};
}

// 地域 names the ad groups; a name met again goes on with its numbers.
void TestCli::adGroupsAreNamedByAGroupsWord()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QStringList, adGroups);
    QTemporaryDir dir;
    const QString output = dir.filePath(file);
    const Outcome run =
        runCli(groupOptions(dir).mid(0, 4)
               + QStringList{"--pattern", "地域 产品", "--pattern", "产品 地域", "--adgroup-by", "地域", "-f",
                             "cn-bulk", "-j", "none", "-o", output}
               + options);
    QCOMPARE(run.exitCode, 0);
    QList<QStringList> rows;
    if (file.endsWith(u".xlsx")) {
        const testsupport::Workbook workbook = testsupport::readWorkbook(output);
        QVERIFY(workbook.read);
        rows = workbook.sheets[0].rows;
    } else {
        rows = csvRows(output);
    }
    QStringList written;
    // The header row is skipped, and the second cell of each row is its ad group's name.
    for (const QStringList &row : rows.sliced(1))
        written.append(row[1]);
    QCOMPARE(written, adGroups);
}

// Runs the slots with a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_Cli.moc"

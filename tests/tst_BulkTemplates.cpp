#include "DialogScript.h"
#include "Files.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "Wording.h"
#include "Workbook.h"
#include "cli/CliWording.h"
#include "core/BulkTemplate.h"
#include "core/KeywordImport.h"
#include "core/Settings.h"
#include "core/XlsxFile.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarvique;
using namespace testsupport;

namespace {

// What one run of the tool left: its exit code and its messages.
struct Outcome {
    int exitCode = -1;
    QByteArray err;
};

Outcome runCli(const QStringList &arguments, const QByteArray &locale = "C.UTF-8")
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LANG", locale);
    environment.insert("LC_ALL", locale);
    cli.setProcessEnvironment(environment);
    cli.start(TARVIQUE_CLI, arguments);
    if (!cli.waitForFinished(60000))
        return {};
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1, cli.readAllStandardError()};
}

QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// A template file as the platform gives it: a workbook of the rows (written by
// libxlsxwriter, as the export writes one), or a CSV of them in the bytes given.
bool writeTemplate(const QString &path, const QList<QStringList> &rows, const QByteArray &csvBytes = {})
{
    if (!path.endsWith(".xlsx"))
        return writeFile(path, csvBytes);
    XlsxFile workbook(path, rows.size());
    if (!workbook.begin({rows.constFirst()}))
        return false;
    for (const QStringList &cells : rows.mid(1)) {
        TableRow row;
        row.count = int(cells.size());
        std::copy(cells.begin(), cells.end(), row.fields.begin());
        if (!workbook.row(row))
            return false;
    }
    return workbook.commit().outcome == SaveResult::Saved;
}

// The rows of a written sheet: a workbook's first sheet, or a UTF-8 CSV read by the
// import's own reader.
QList<QStringList> rowsOf(const QString &path)
{
    if (path.endsWith(".xlsx")) {
        // The workbook leaves out empty cells at a row's end: the header says how wide it is.
        const Workbook workbook = readWorkbook(path);
        if (workbook.sheets.isEmpty() || workbook.sheets.constFirst().rows.isEmpty())
            return {};
        QList<QStringList> rows = workbook.sheets.constFirst().rows;
        for (QStringList &row : rows)
            row.resize(std::max(row.size(), rows.constFirst().size()));
        return rows;
    }
    QString text = QString::fromUtf8(readFile(path));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    DelimitedReader reader(text, u',');
    QStringList cells;
    while (reader.readRow(cells))
        rows.append(cells);
    return rows;
}

// Clicks a button of the options dialog once the answer that clicks it is over: the dialogs
// the button opens are the script's next ones, and the options dialog comes back after them.
void clickIn(QWidget *dialog, const char *button)
{
    QTimer::singleShot(0, dialog->findChild<QPushButton *>(button), &QPushButton::click);
}

// Reads the template's state on the tab and closes the dialog with 确定.
DialogScript::Answer acceptNoting(QString *state)
{
    return [state](QWidget *dialog) {
        *state = dialog->findChild<QLabel *>("exportTemplateState")->text();
        static_cast<QDialog *>(dialog)->accept();
    };
}

template <typename Enum>
void choose(QWidget *dialog, const char *combo, Enum value)
{
    auto *box = dialog->findChild<QComboBox *>(combo);
    box->setCurrentIndex(box->findData(int(value)));
}

const QString kBaiduTemplateKey = QStringLiteral("export/baidu/template");

} // namespace

// The Chinese bulk sheets headed by the template the platform gave the user: read from a
// workbook or a CSV in any encoding, columns filled by their names in the template's order,
// unknown ones empty; refused without a keyword column; kept per platform in the settings,
// and cleared again; in the tool (--template) and the options dialog (选项 ▸ 导出).
class TestBulkTemplates : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase();
    void init();
    void cleanup() { m_window.close(); }

    void templateHeadsTheSheet_data();
    void templateHeadsTheSheet();
    void templateWithoutKeywordColumnIsRefused_data();
    void templateWithoutKeywordColumnIsRefused();
    void toolSaysWhatTheWindowSays();
    void templateIsKeptPerPlatform();
    void damagedTemplateSettingReadsAsTheDefault_data();
    void damagedTemplateSettingReadsAsTheDefault();
    void optionsReadTheTemplateAndClearIt();
    void optionsRefuseATemplateWithoutKeywordColumn();

private:
    QTemporaryDir m_dir;
    WindowFixture m_window;
};

void TestBulkTemplates::initTestCase()
{
    prepareApplication();
    QVERIFY(writeFile(m_dir.filePath("kw.txt"), "鲜花\n蛋糕\n"));
}

void TestBulkTemplates::init()
{
    QFile::remove(SettingsFile().path());
}

void TestBulkTemplates::templateHeadsTheSheet_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QList<QStringList>>("templateRows");
    QTest::addColumn<QByteArray>("csvBytes");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("firstRow");

    const QStringList qihoo = {"推广组",   "关键词", "备注",     "推广计划",
                               "匹配方式", "出价",   "访问网址", "移动访问网址"};
    QTest::newRow("360's export as a workbook, reordered, an unknown column, a sample row")
        << "360.xlsx" << QList<QStringList>{qihoo, {"组", "样例", "", "计划", "精确", "2", "", ""}}
        << QByteArray() << "360"
        << "out.xlsx" << qihoo
        << QStringList{"北京", "北京 鲜花", "", "北京", "精确", "1.5", "https://a.cn/", "https://a.cn/"};

    const QString sogou = "创意标题,推广计划名称,推广组名称,关键词,关键词匹配方式,关键词出价,访问URL\r\n";
    QTest::newRow("Sogou's names in a UTF-8 CSV with its BOM")
        << "sogou.csv" << QList<QStringList>() << "\xEF\xBB\xBF" + sogou.toUtf8() << "sogou"
        << "out.csv" << sogou.trimmed().split(',')
        << QStringList{"", "北京", "北京", "北京 鲜花", "精确", "1.5", "https://a.cn/"};

    const QString marked =
        "*推广计划名称（必填）,*推广单元名称（必填）,*关键词名称(必填),匹配模式,推广单元出价,"
        "PC访问URL,设备偏好\r\n";
    QTest::newRow("Baidu's names marked as required in a GBK CSV")
        << "baidu.csv" << QList<QStringList>() << gbk(marked) << "baidu"
        << "out.xlsx" << marked.trimmed().split(',')
        << QStringList{"北京", "北京", "北京 鲜花", "精确", "1.5", "https://a.cn/", ""};
}

// The tool writes the sheet the template heads: its header in its order, each known column
// filled, the others empty.
void TestBulkTemplates::templateHeadsTheSheet()
{
    QFETCH(QString, templateName);
    QFETCH(QList<QStringList>, templateRows);
    QFETCH(QByteArray, csvBytes);
    QFETCH(QString, sheet);
    QFETCH(QString, output);
    QFETCH(QStringList, header);
    QFETCH(QStringList, firstRow);
    const QString templatePath = m_dir.filePath(templateName);
    QVERIFY(writeTemplate(templatePath, templateRows, csvBytes));
    const QString out = m_dir.filePath(output);
    QFile::remove(out);

    const Outcome run = runCli({"-m",         "北京",
                                "-k",         m_dir.filePath("kw.txt"),
                                "-w",         "1",
                                "-f",         "cn-bulk",
                                "--platform", sheet,
                                "--template", templatePath,
                                "--match",    "exact",
                                "--bid",      "1.5",
                                "--url",      "https://a.cn/",
                                "-o",         out});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QStringList secondRow = firstRow;
    secondRow.replace(firstRow.indexOf("北京 鲜花"), "北京 蛋糕");
    const QList<QStringList> rows = rowsOf(out);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], header);
    QCOMPARE(rows[1], firstRow);
    QCOMPARE(rows[2], secondRow);
}

void TestBulkTemplates::templateWithoutKeywordColumnIsRefused_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QByteArray noKeyword = "推广计划,推广组,出价\r\n";
    QTest::newRow("no keyword column, in English")
        << "a.csv" << noKeyword << QByteArray("C.UTF-8") << 3
        << "cannot use the template %1: the template's header has no keyword column (such as 关键词 or "
           "关键词名称).";
    QTest::newRow("no keyword column, in Chinese")
        << "a.csv" << noKeyword << QByteArray("zh_CN.UTF-8") << 3
        << "无法使用模板文件 %1：模板的表头中没有关键词列（如“关键词”或“关键词名称”）。";
    QTest::newRow("a blank first row")
        << "b.csv" << QByteArray(",,\r\n关键词\r\n") << QByteArray("C.UTF-8") << 3
        << "cannot use the template %1: the file's first row is blank: it has no "
           "header.";
    QTest::newRow("no such file") << "missing.csv" << QByteArray() << QByteArray("C.UTF-8") << 1
                                  << "cannot use the template %1: the file does not exist.";
}

// Nothing is written, and the exit code is the tool's for data (3) or for a file it cannot
// read (1).
void TestBulkTemplates::templateWithoutKeywordColumnIsRefused()
{
    QFETCH(QString, templateName);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, locale);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString templatePath = m_dir.filePath(templateName);
    if (!bytes.isEmpty())
        QVERIFY(writeFile(templatePath, bytes));
    const QString out = m_dir.filePath("refused.csv");
    const Outcome run = runCli({"-m", "北京", "-k", m_dir.filePath("kw.txt"), "-w", "1", "-f", "cn-bulk",
                                "--template", templatePath, "-o", out},
                               locale);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.err), "tarvique-cli: " + message.arg(templatePath) + "\n");
    QVERIFY(!QFile::exists(out));
}

// Each fault in the tool's Chinese as the window words it, and in English.
void TestBulkTemplates::toolSaysWhatTheWindowSays()
{
    BulkTemplate refused;
    refused.reading.reason = ImportReason::Missing;
    for (TemplateFault fault : {TemplateFault::Unreadable, TemplateFault::NoHeader,
                                TemplateFault::NoKeywordColumn, TemplateFault::TooManyColumns}) {
        refused.fault = fault;
        QVERIFY(!templateFaultText(refused).isEmpty());
        QCOMPARE(templateFaultText(refused, true), templateFaultText(refused));
        QVERIFY(templateFaultText(refused, false).startsWith(u"the "));
    }
}

// Each platform keeps its own header under export/<platform>/template, the header itself,
// not the file's name; an empty one removes the key.
void TestBulkTemplates::templateIsKeptPerPlatform()
{
    ExportProfile profile;
    profile.format = ExportFormat::CnBulk;
    profile.templates[size_t(BulkPlatform::Baidu)] = {"关键词", "备注, 可空", "", "推广计划"};
    profile.templates[size_t(BulkPlatform::Shenma)] = {"关键词"};
    QVERIFY(SettingsFile().setExportProfile(profile));
    QCOMPARE(SettingsFile().exportProfile(), profile);
    {
        QSettings ini(SettingsFile().path(), QSettings::IniFormat);
        QCOMPARE(ini.value(kBaiduTemplateKey).toStringList(), profile.templates[size_t(BulkPlatform::Baidu)]);
        QCOMPARE(ini.value("export/shenma/template").toStringList(), QStringList{"关键词"});
        QVERIFY(!ini.contains("export/360/template"));
        QVERIFY(!ini.contains("export/sogou/template"));
    }

    profile.templates[size_t(BulkPlatform::Baidu)].clear();
    QVERIFY(SettingsFile().setExportProfile(profile));
    QCOMPARE(SettingsFile().exportProfile(), profile);
    QVERIFY(!QSettings(SettingsFile().path(), QSettings::IniFormat).contains(kBaiduTemplateKey));
}

void TestBulkTemplates::damagedTemplateSettingReadsAsTheDefault_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("no keyword column") << QVariant(QStringList{"推广计划", "出价"});
    QTest::newRow("blank") << QVariant(QString());
    QStringList wide(kMaxTemplateColumns + 1, "备注");
    wide[0] = "关键词";
    QTest::newRow("wider than a sheet may be") << QVariant(wide);
}

void TestBulkTemplates::damagedTemplateSettingReadsAsTheDefault()
{
    QFETCH(QVariant, value);
    QSettings(SettingsFile().path(), QSettings::IniFormat).setValue(kBaiduTemplateKey, value);
    QCOMPARE(SettingsFile().exportProfile(), ExportProfile());
}

// 从模板文件读取表头… takes the chosen platform's header, which the next export writes; 清除模板
// brings back the default header.
void TestBulkTemplates::optionsReadTheTemplateAndClearIt()
{
    const QString templatePath = m_dir.filePath("window.xlsx");
    const QStringList header = {"关键词", "状态", "推广组", "推广计划"};
    QVERIFY(writeTemplate(templatePath, {header}));
    QVERIFY(m_window.open());
    m_window.enterKeywords("北京", {"鲜花"});
    QVERIFY(m_window.clickButtons("1"));

    QString state;
    {
        DialogScript script;
        script
            .then([](QWidget *dialog) {
                chooseText(dialog, "exportFormat", "360批量上传表");
                clickIn(dialog, "exportTemplateRead");
            })
            .then(DialogScript::saveAs(templatePath))
            .then(acceptNoting(&state));
        m_window->openOptions();
        QVERIFY2(script.playedOut(), qPrintable(script.report()));
    }
    QCOMPARE(state, QString("模板：4 列，1 列留空"));
    QCOMPARE(SettingsFile().exportProfile().templates[size_t(BulkPlatform::Qihoo360)], header);

    const QString out = m_dir.filePath("window-out.xlsx");
    {
        DialogScript save;
        save.then(DialogScript::saveAs(out));
        QVERIFY(m_window.exportWith(save));
    }
    QCOMPARE(rowsOf(out), (QList<QStringList>{header, {"北京 鲜花", "", "北京", "北京"}}));

    DialogScript clear;
    const DialogScript::Answer accept = acceptNoting(&state);
    clear.then([&accept](QWidget *dialog) {
        dialog->findChild<QPushButton *>("exportTemplateClear")->click();
        accept(dialog);
    });
    m_window->openOptions();
    QVERIFY2(clear.playedOut(), qPrintable(clear.report()));
    QCOMPARE(state, QString("默认表头"));
    QCOMPARE(SettingsFile().exportProfile().templates, ExportProfile().templates);
    QVERIFY(!QSettings(SettingsFile().path(), QSettings::IniFormat).contains("export/360/template"));
}

// The refusal names the file and says why; the header stays the default.
void TestBulkTemplates::optionsRefuseATemplateWithoutKeywordColumn()
{
    const QString templatePath = m_dir.filePath("nokeyword.csv");
    QVERIFY(writeFile(templatePath, "推广计划,推广组,出价\r\n"));
    QVERIFY(m_window.open());
    QString state;
    MessageSeen seen;
    DialogScript script;
    script
        .then([](QWidget *dialog) {
            choose(dialog, "exportFormat", ExportFormat::CnBulk);
            clickIn(dialog, "exportTemplateRead");
        })
        .then(DialogScript::saveAs(templatePath))
        .then(DialogScript::press(QMessageBox::Ok, &seen))
        .then(acceptNoting(&state));
    m_window->openOptions();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen.text,
             "无法使用模板文件 " + templatePath + "\n模板的表头中没有关键词列（如“关键词”或“关键词名称”）。");
    QCOMPARE(state, QString("默认表头"));
    QCOMPARE(SettingsFile().exportProfile().templates, ExportProfile().templates);
}

QTEST_MAIN(TestBulkTemplates)
#include "tst_BulkTemplates.moc"

#include "CodeSet.h"
#include "DialogScript.h"
#include "Files.h"
#include "Menus.h"
#include "PhraseOracle.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "Workbook.h"
#include "core/Export.h"
#include "core/ExportWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvique;
using namespace testsupport;

Q_DECLARE_METATYPE(ExportProfile)

namespace {

ExportProfile profileOf(ExportFormat format, qint64 split = 0)
{
    ExportProfile profile;
    profile.format = format;
    profile.encoding = defaultEncodingFor(format);
    profile.split = split;
    return profile;
}

// What a file holds: its bytes, or for a workbook its rows.
QByteArray contentOf(const QString &path)
{
    if (!path.endsWith(".xlsx"))
        return readFile(path);
    QByteArray rows;
    for (const Sheet &sheet : readWorkbook(path).sheets) {
        for (const QStringList &row : sheet.rows)
            rows += row.join(u'|').toUtf8() + '\n';
    }
    return rows;
}

// Chooses the format in a dialog holding the export fields, then accepts it.
DialogScript::Answer chooseFormat(ExportFormat format)
{
    return [format](QWidget *dialog) {
        auto *formats = dialog->findChild<QComboBox *>("exportFormat");
        auto *encodings = dialog->findChild<QComboBox *>("exportEncoding");
        formats->setCurrentIndex(formats->findData(int(format)));
        encodings->setCurrentIndex(encodings->findData(int(defaultEncodingFor(format))));
        static_cast<QDialog *>(dialog)->accept();
    };
}

} // namespace

// Export profiles in the window: the save dialog of each format, the one question before a
// split replaces files, 导出为…, the tab 导出, and streamed runs in the profile.
class TestExportProfilesFlow : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup() { m_window.close(); }

    void saveDialogOffersTheFormatsFilter_data();
    void saveDialogOffersTheFormatsFilter();
    void splitAsksOnceBeforeReplacingFiles_data();
    void splitAsksOnceBeforeReplacingFiles();
    void splitNamesTheStalePartsItRemoves_data();
    void splitNamesTheStalePartsItRemoves();
    void splitFailureNamesTheFileAndTheFilesWritten();
    void adGroupsOfTwoRunsHoldAtMostTheirRows();
    void splitIntoTooManyFilesIsRefused();
    void exportAsLeavesTheKeptProfileAlone();
    void exportTabKeepsTheProfileAndPreviewsTheFirstRow();
    void exportTabRefusesValuesItCannotWrite_data();
    void exportTabRefusesValuesItCannotWrite();
    void exportTabShowsStoredValuesAsWrong();
    void chineseSheetOffersOneMatchType();
    void exportTabGuardsSpreadsheetText();
    void streamedRunsWriteInTheProfile_data();
    void streamedRunsWriteInTheProfile();
    void cancelledStreamLeavesTheOldFile_data();
    void cancelledStreamLeavesTheOldFile();

private:
    CodeSet m_utf8{"C.UTF-8"}; // the system encoding of the default profile
    WindowFixture m_window;
};

// Every case starts from the default profile.
void TestExportProfilesFlow::init()
{
    QFile::remove(SettingsFile().path());
    QVERIFY(m_window.open());
    QVERIFY(m_utf8.switched());
}

void TestExportProfilesFlow::saveDialogOffersTheFormatsFilter_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("txt, today's dialog") << ExportProfile() << QStringList{"*.* (*)"} << "txt"
                                         << "a.txt" << QByteArray("a x\r\na y\r\n");
    QTest::newRow("csv") << profileOf(ExportFormat::Csv) << QStringList{"CSV 文件 (*.csv)"} << "csv"
                         << "a.csv"
                         << QByteArray("\xEF\xBB\xBF") + QString("关键词\r\na x\r\na y\r\n").toUtf8();
    QTest::newRow("xlsx") << profileOf(ExportFormat::Xlsx) << QStringList{"Excel 工作簿 (*.xlsx)"} << "xlsx"
                          << "a.xlsx" << QString("关键词\na x\na y\n").toUtf8();
    QTest::newRow("bulk sheet, either")
        << profileOf(ExportFormat::CnBulk) << QStringList{"Excel 工作簿 (*.xlsx)", "CSV 文件 (*.csv)"}
        << "xlsx"
        << "a.xlsx"
        << QString("推广计划名称|推广单元名称|关键词名称|匹配模式|出价|访问URL|移动访问URL\n"
                   "a|a|a x|智能\na|a|a y|智能\n")
               .toUtf8();
}

void TestExportProfilesFlow::saveDialogOffersTheFormatsFilter()
{
    QFETCH(ExportProfile, profile);
    QFETCH(QStringList, filters);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    m_window->setExportProfile(profile);
    m_window.enterKeywords("a", {"x", "y"});
    QVERIFY(m_window.clickButtons("1"));
    QTemporaryDir dir;
    QString proposed;
    DialogScript script;
    script.then(DialogScript::saveAs(dir.filePath(name), &proposed));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(m_window->sd->nameFilters(), filters);
    QCOMPARE(proposed, proposedExportName(QLocale::system(), QDate::currentDate(), extension));
    QCOMPARE(contentOf(dir.filePath(name)), content);
    QCOMPARE(entriesOf(dir.path()), QStringList{name});
}

void TestExportProfilesFlow::splitAsksOnceBeforeReplacingFiles_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("OK replaces") << "ok" << true;
    QTest::newRow("Cancel keeps every file") << "cancel" << false;
    QTest::newRow("Esc keeps every file") << "escape" << false;
}

void TestExportProfilesFlow::splitAsksOnceBeforeReplacingFiles()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    ExportProfile profile;
    profile.split = 2;
    profile.encoding = TextEncoding::Utf8;
    m_window->setExportProfile(profile);
    m_window->Memo1->setPlainText(numberedLines(numberedKeywords("p", 23), 1, "\n")); // p0 to p22: 12 files
    QTemporaryDir dir;
    for (const char *name : {"a_002.txt", "a_005.txt", "a_012.txt"})
        QVERIFY(writeFile(dir.filePath(name), "old"));

    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::saveAs(dir.filePath("a.txt"))).then(DialogScript::answerNamed(answer, &seen));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(seen.text, QString("将写入 12 个文件，其中 3 个已存在，是否覆盖？"));
    QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(entriesOf(dir.path()).size(), replaced ? 12 : 3);
    QCOMPARE(readFile(dir.filePath("a_012.txt")), replaced ? QByteArray("p22\r\n") : QByteArray("old"));
    QCOMPARE(readFile(dir.filePath("a_002.txt")), replaced ? QByteArray("p2\r\np3\r\n") : QByteArray("old"));
}

void TestExportProfilesFlow::splitNamesTheStalePartsItRemoves_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("after");
    const QStringList sixParts{"a_001.txt", "a_002.txt", "a_003.txt", "a_004.txt", "a_005.txt", "a_006.txt"};
    const QString replacing =
        "将写入 2 个文件，其中 2 个已存在，是否覆盖？\n"
        "写完后还将删除上次拆分多出的 4 个文件：a_003.txt、a_004.txt、a_005.txt、a_006.txt";
    QTest::newRow("OK replaces and removes")
        << sixParts << replacing << "ok" << QStringList{"a_001.txt", "a_002.txt"};
    QTest::newRow("Cancel keeps every file") << sixParts << replacing << "cancel" << sixParts;
    QTest::newRow("only stale parts there")
        << QStringList{"a_003.txt", "a_004.txt", "a_005.txt", "a_006.txt",
                       "a_007.txt", "a_008.txt", "a_0009.txt"}
        << QString("将写入 2 个文件，是否继续？\n"
                   "写完后还将删除上次拆分多出的 6 "
                   "个文件：a_003.txt、a_004.txt、a_005.txt、a_006.txt、a_007.txt 等")
        << "ok" << QStringList{"a_0009.txt", "a_001.txt", "a_002.txt"};
}

// Two files of two rows after an export of six: the question names the four left over, which
// go once the two are written.
void TestExportProfilesFlow::splitNamesTheStalePartsItRemoves()
{
    QFETCH(QStringList, before);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QStringList, after);
    ExportProfile profile;
    profile.split = 2;
    profile.encoding = TextEncoding::Utf8;
    m_window->setExportProfile(profile);
    m_window->Memo1->setPlainText(numberedLines(numberedKeywords("p", 4), 1, "\n"));
    QTemporaryDir dir;
    for (const QString &name : before)
        QVERIFY(writeFile(dir.filePath(name), "old"));

    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::saveAs(dir.filePath("a.txt"))).then(DialogScript::answerNamed(answer, &seen));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(seen.text, question);
    QCOMPARE(entriesOf(dir.path()), after);
    QCOMPARE(readFile(dir.filePath("a_002.txt")),
             answer == "ok" ? QByteArray("p2\r\np3\r\n") : QByteArray("old"));
}

// Schemes one and two into the list, then one export: 6 + 15 rows in units of at most 10,
// every one numbered.
void TestExportProfilesFlow::adGroupsOfTwoRunsHoldAtMostTheirRows()
{
    ExportProfile profile = profileOf(ExportFormat::CnBulk);
    profile.perAdgroup = 10;
    m_window->setExportProfile(profile);
    m_window.enterKeywords("北京", {"a", "b", "c", "d", "e", "f"});
    QVERIFY(m_window.clickButtons("12"));
    QTemporaryDir dir;
    DialogScript script;
    script.then(DialogScript::saveAs(dir.filePath("b.csv")));
    QVERIFY(m_window.exportWith(script));
    QMap<QString, int> rowsOfGroup;
    for (const QStringList &row : csvRows(dir.filePath("b.csv")).sliced(1))
        ++rowsOfGroup[row[1]];
    QCOMPARE(rowsOfGroup, (QMap<QString, int>{{"北京_001", 10}, {"北京_002", 10}, {"北京_003", 1}}));
}

// Scheme three on 100 keywords, a file a phrase: 161,700 files are refused before the save
// dialog, and nothing is written.
void TestExportProfilesFlow::splitIntoTooManyFilesIsRefused()
{
    m_window->setExportProfile(profileOf(ExportFormat::Txt, 1));
    m_window.enterKeywords("手机", numberedKeywords("价格", 100));
    m_window->setLargeRunThreshold(10);
    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Save)).then(DialogScript::press(QMessageBox::Ok, &seen));
    QVERIFY(m_window.clickButtons("3"));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen.text, QString("按每个文件 1 行拆分将生成 161,700 个文件，超过上限 100,000 个。请在“选项 › "
                                "导出”中设置更大的拆分数。"));
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
}

void TestExportProfilesFlow::splitFailureNamesTheFileAndTheFilesWritten()
{
    ExportProfile profile = profileOf(ExportFormat::Xlsx, 1);
    m_window->setExportProfile(profile);
    m_window->Memo1->setPlainText(numberedLines(numberedKeywords("p", 8), 1, "\n"));
    QTemporaryDir dir;
    const QString failing = dir.filePath("a_006.xlsx");
    QVERIFY(QDir().mkdir(failing));

    MessageSeen question;
    MessageSeen failure;
    DialogScript script;
    script.then(DialogScript::saveAs(dir.filePath("a.xlsx")))
        .then(DialogScript::press(QMessageBox::Ok, &question))
        .then(DialogScript::press(QMessageBox::Ok, &failure));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(question.text, QString("将写入 8 个文件，其中 1 个已存在，是否覆盖？"));
    QCOMPARE(failure.icon, QMessageBox::Warning);
    QVERIFY2(failure.text.startsWith("已写入 5 个文件；第 6 个文件 " + failing + " 保存失败：\n"),
             qPrintable(failure.text));
    QVERIFY(!failure.text.section(u'\n', 1).isEmpty());
    QCOMPARE(entriesOf(dir.path()), QStringList({"a_001.xlsx", "a_002.xlsx", "a_003.xlsx", "a_004.xlsx",
                                                 "a_005.xlsx", "a_006.xlsx"}));
    QCOMPARE(readWorkbook(dir.filePath("a_005.xlsx")).sheets.value(0).rows,
             QList<QStringList>({{"关键词"}, {"p4"}}));
}

void TestExportProfilesFlow::exportAsLeavesTheKeptProfileAlone()
{
    m_window.enterKeywords("a", {"x", "y"});
    QVERIFY(m_window.clickButtons("1"));
    QTemporaryDir dir;
    QString proposed;
    DialogScript script;
    script.then(chooseFormat(ExportFormat::Csv))
        .then(DialogScript::saveAs(dir.filePath("as.csv"), &proposed));
    menuAction(m_window->optionsButton->menu(), "导出为…")->trigger();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(proposed, proposedExportName(QLocale::system(), QDate::currentDate(), "csv"));
    QCOMPARE(readFile(dir.filePath("as.csv")),
             QByteArray("\xEF\xBB\xBF") + QString("关键词\r\na x\r\na y\r\n").toUtf8());
    QCOMPARE(m_window->exportProfile(), ExportProfile());
    QCOMPARE(SettingsFile().exportProfile(), ExportProfile());

    // The next export is the kept one's, with today's dialog.
    DialogScript plain;
    plain.then(DialogScript::saveAs(dir.filePath("plain.txt"), &proposed));
    QVERIFY(m_window.exportWith(plain));
    QCOMPARE(m_window->sd->nameFilters(), QStringList{"*.* (*)"});
    QCOMPARE(readFile(dir.filePath("plain.txt")), QByteArray("a x\r\na y\r\n"));
}

void TestExportProfilesFlow::exportTabKeepsTheProfileAndPreviewsTheFirstRow()
{
    m_window.enterKeywords("手机", {"价格,低"});
    QString preview;
    DialogScript script;
    script.then([&preview](QWidget *dialog) {
        auto *tabs = dialog->findChild<QTabWidget *>();
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles.append(tabs->tabText(i));
        if (titles != QStringList({"组合", "导入", "导出", "平台", "常规"}))
            return;
        auto *formats = dialog->findChild<QComboBox *>("exportFormat");
        formats->setCurrentIndex(formats->findData(int(ExportFormat::GoogleEditor)));
        dialog->findChild<QSpinBox *>("exportSplit")->setValue(20000);
        preview = dialog->findChild<QLabel *>("exportPreview")->text();
        static_cast<QDialog *>(dialog)->accept();
    });
    m_window->openOptions();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(preview, QString("首行预览：手机,手机,\"手机 价格,低\",Broad"));
    ExportProfile expected;
    expected.format = ExportFormat::GoogleEditor;
    expected.split = 20000;
    QCOMPARE(m_window->exportProfile(), expected);
    QCOMPARE(SettingsFile().exportProfile(), expected);
}

void TestExportProfilesFlow::exportTabRefusesValuesItCannotWrite_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("bid of letters") << ExportFormat::GoogleEditor << "exportBid"
                                    << "abc"
                                    << "出价应为大于 0 的数，最多两位小数，如 1.5";
    QTest::newRow("bid with a currency sign") << ExportFormat::GoogleEditor << "exportBid"
                                              << "￥1.5"
                                              << "出价应为大于 0 的数，最多两位小数，如 1.5";
    QTest::newRow("negative bid") << ExportFormat::CnBulk << "exportBid"
                                  << "-1"
                                  << "出价应为大于 0 的数，最多两位小数，如 1.5";
    QTest::newRow("baidu bid beyond the range") << ExportFormat::CnBulk << "exportBid"
                                                << "1000"
                                                << "出价超出平台的范围 0.01 到 999.99";
    QTest::newRow("address without a scheme")
        << ExportFormat::MsAdsBulk << "exportUrl"
        << "www.example.com"
        << "网址应以 http:// 或 https:// 开头并含域名，如 https://www.example.com/";
    QTest::newRow("campaign with a line break") << ExportFormat::CnBulk << "exportCampaign"
                                                << "春季\n促销"
                                                << "名称不能含换行符、制表符等控制字符";
    QTest::newRow("baidu unit of 38 bytes") << ExportFormat::CnBulk << "exportAdgroup"
                                            << "北京朝阳区手机维修服务中心官方网站首页"
                                            << "名称最多 30 字节（汉字计 2）";
}

// The field says what is wrong and 确定 leaves the dialog open until it is right.
void TestExportProfilesFlow::exportTabRefusesValuesItCannotWrite()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QString shown;
    QString tip;
    bool refused = false;
    DialogScript script;
    script.then([&](QWidget *dialog) {
        auto *formats = dialog->findChild<QComboBox *>("exportFormat");
        formats->setCurrentIndex(formats->findData(int(format)));
        auto *box = dialog->findChild<QLineEdit *>(field);
        box->setText(value);
        shown = dialog->findChild<QLabel *>("exportValueError")->text();
        tip = box->toolTip();
        static_cast<QDialog *>(dialog)->accept();
        refused = dialog->isVisible();
        box->clear();
        static_cast<QDialog *>(dialog)->accept();
    });
    m_window->openOptions();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(shown, error);
    QCOMPARE(tip, error);
    QVERIFY(refused);
    QCOMPARE(m_window->exportProfile().format, format);
}

// A value the settings file holds that cannot be written is read, and shown as wrong.
void TestExportProfilesFlow::exportTabShowsStoredValuesAsWrong()
{
    ExportProfile stored = profileOf(ExportFormat::MsAdsBulk);
    stored.url = QStringLiteral("www.example.com");
    QVERIFY(SettingsFile().setExportProfile(stored));
    m_window.close();
    QVERIFY(m_window.open());
    QCOMPARE(m_window->exportProfile(), stored);
    QString shown;
    {
        DialogScript script;
        script.then([&shown](QWidget *dialog) {
            shown = dialog->findChild<QLineEdit *>("exportUrl")->toolTip();
            static_cast<QDialog *>(dialog)->reject();
        });
        m_window->openOptions();
        QVERIFY2(script.playedOut(), qPrintable(script.report()));
    }
    QCOMPARE(shown, QString("网址应以 http:// 或 https:// 开头并含域名，如 https://www.example.com/"));

    m_window.enterKeywords("手机", {"价格"});
    QVERIFY(m_window.clickButtons("1"));
    MessageSeen refusal;
    DialogScript exportScript;
    exportScript.then(DialogScript::press(QMessageBox::Ok, &refusal));
    QVERIFY(m_window.exportWith(exportScript));
    QCOMPARE(refusal.text,
             QString("导出设置有误，请在“选项 › 导出”中修改：\n访问URL：网址应以 http:// 或 https:// "
                     "开头并含域名，如 https://www.example.com/"));
}

// Baidu and the other Chinese platforms take one match type per keyword in a unit.
void TestExportProfilesFlow::chineseSheetOffersOneMatchType()
{
    bool boxesHidden = false;
    DialogScript script;
    script.then([&boxesHidden](QWidget *dialog) {
        dialog->findChild<QCheckBox *>("matchPhrase")->setChecked(true);
        dialog->findChild<QCheckBox *>("matchExact")->setChecked(true);
        auto *formats = dialog->findChild<QComboBox *>("exportFormat");
        formats->setCurrentIndex(formats->findData(int(ExportFormat::CnBulk)));
        boxesHidden = dialog->findChild<QCheckBox *>("matchPhrase")->isHidden();
        auto *one = dialog->findChild<QComboBox *>("matchOne");
        one->setCurrentIndex(one->findData(int(MatchType::Exact)));
        static_cast<QDialog *>(dialog)->accept();
    });
    m_window->openOptions();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QVERIFY(boxesHidden);
    QCOMPARE(m_window->exportProfile().match, QList<MatchType>{MatchType::Exact});
}

// 防止表格软件改写 is offered for csv and tsv, kept as export/csvGuard, and writes a would-be
// formula as text; the tab says that a workbook keeps every value as it is.
void TestExportProfilesFlow::exportTabGuardsSpreadsheetText()
{
    m_window.enterKeywords("=SUM", {"(1)"});
    QVERIFY(m_window.clickButtons("1"));
    bool offeredForText = true;
    bool offeredForCsv = false;
    QString note;
    { // one script at a time: a live one takes every dialog
        DialogScript script;
        script.then([&](QWidget *dialog) {
            auto *guard = dialog->findChild<QCheckBox *>("exportCsvGuard");
            offeredForText = guard->isEnabled();
            auto *formats = dialog->findChild<QComboBox *>("exportFormat");
            formats->setCurrentIndex(formats->findData(int(ExportFormat::Csv)));
            offeredForCsv = guard->isEnabled() && !guard->isChecked() && guard->text() == "防止表格软件改写";
            guard->setChecked(true);
            note = dialog->findChild<QLabel *>("exportWorkbookNote")->text();
            static_cast<QDialog *>(dialog)->accept();
        });
        m_window->openOptions();
        QVERIFY2(script.playedOut(), qPrintable(script.report()));
    }
    QVERIFY(!offeredForText);
    QVERIFY(offeredForCsv);
    QVERIFY2(note.contains("xlsx 工作簿保留每个值的原样"), qPrintable(note));
    QVERIFY(m_window->exportProfile().csvGuard);
    QVERIFY(SettingsFile().exportProfile().csvGuard);

    QTemporaryDir dir;
    DialogScript save;
    save.then(DialogScript::saveAs(dir.filePath("guarded.csv")));
    QVERIFY(m_window.exportWith(save));
    const QByteArray written = readFile(dir.filePath("guarded.csv"));
    QVERIFY2(written.endsWith(QString("关键词\r\n\"'=SUM (1)\"\r\n").toUtf8()), written.constData());
}

void TestExportProfilesFlow::streamedRunsWriteInTheProfile_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << profileOf(ExportFormat::Csv) << "s.csv";
    QTest::newRow("xlsx") << profileOf(ExportFormat::Xlsx) << "s.xlsx";
    QTest::newRow("txt in files of 400") << profileOf(ExportFormat::Txt, 400) << "s.txt";
    QTest::newRow("xlsx in files of 400") << profileOf(ExportFormat::Xlsx, 400) << "s.xlsx";
}

// Scheme three on 20 keywords (1,140 phrases) streamed to a file, against the export of the
// same phrases from the list.
void TestExportProfilesFlow::streamedRunsWriteInTheProfile()
{
    QFETCH(ExportProfile, profile);
    QFETCH(QString, name);
    m_window->setExportProfile(profile);
    m_window.enterKeywords("手机", numberedKeywords("价格", 20));
    QTemporaryDir streamed;
    m_window->setLargeRunThreshold(10);
    {
        DialogScript stream;
        stream.then(DialogScript::press(QMessageBox::Save))
            .then(DialogScript::saveAs(streamed.filePath(name)));
        QVERIFY(m_window.clickButtons("3"));
        QVERIFY2(stream.playedOut(), qPrintable(stream.report()));
    }
    QCOMPARE(m_window->Memo1->toPlainText(), QString());

    m_window->setLargeRunThreshold(100000);
    QVERIFY(m_window.clickButtons("3"));
    QTemporaryDir exported;
    DialogScript exportScript;
    exportScript.then(DialogScript::saveAs(exported.filePath(name)));
    QVERIFY(m_window.exportWith(exportScript));
    const QStringList files = entriesOf(exported.path());
    QCOMPARE(files.size(), profile.split > 0 ? 3 : 1);
    QCOMPARE(entriesOf(streamed.path()), files);
    for (const QString &file : files)
        QCOMPARE(contentOf(streamed.filePath(file)), contentOf(exported.filePath(file)));
}

void TestExportProfilesFlow::cancelledStreamLeavesTheOldFile_data()
{
    QTest::addColumn<ExportProfile>("profile");
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << profileOf(ExportFormat::Csv) << "s.csv";
    QTest::newRow("xlsx") << profileOf(ExportFormat::Xlsx) << "s.xlsx";
}

// Scheme four on 40 keywords (91,390 phrases) cancelled once its first piece is written.
void TestExportProfilesFlow::cancelledStreamLeavesTheOldFile()
{
    QFETCH(ExportProfile, profile);
    QFETCH(QString, name);
    m_window->setExportProfile(profile);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(name), "old"));
    m_window.enterKeywords("手机", numberedKeywords("价格", 40));
    m_window->setLargeRunThreshold(10);
    QSignalSpy progress(m_window->findChild<QProgressBar *>("runProgress"), &QProgressBar::valueChanged);
    DialogScript stream;
    stream.then(DialogScript::press(QMessageBox::Save))
        .then(DialogScript::saveAs(dir.filePath(name)))
        .then(DialogScript::press(QMessageBox::Ok));
    QTest::mouseClick(m_window->bsSkinButton4, Qt::LeftButton);
    QVERIFY2(stream.playedOut(), qPrintable(stream.report()));
    QVERIFY(m_window->isRunning() && progress.wait(10000) && m_window->isRunning());
    QTest::mouseClick(m_window->findChild<QPushButton *>("cancelRun"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return !m_window->isRunning(); }, 60000));
    QCOMPARE(readFile(dir.filePath(name)), QByteArray("old"));
    QCOMPARE(entriesOf(dir.path()), QStringList{name});
}

QTEST_MAIN(TestExportProfilesFlow)
#include "tst_ExportProfilesFlow.moc"

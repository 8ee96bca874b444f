#include "CodeSet.h"
#include "DialogScript.h"
#include "Files.h"
#include "Menus.h"
#include "PhraseOracle.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "core/PlatformRules.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvique;
using namespace testsupport;

namespace {

// 手机 and a blank take 5 bytes: with 18 Chinese characters a phrase has 41.
const QString kTooLong = QStringLiteral("手机 北京上海广州深圳杭州南京成都重庆武汉");
const QString kBrokenList = QStringLiteral("1. 手机 壳\n2. %1\n3. 手机 膜\n4.  手机\n").arg(kTooLong);

// What the check's dialog showed.
struct CheckSeen {
    QString title;
    QString summary;
    QString unlisted;
    QList<QStringList> rows;
    QStringList buttons;
    QString defaultButton;
};

// Records the check's dialog, then presses its buttons in turn by name ("escape": Esc).
DialogScript::Answer answerCheck(const QStringList &presses, CheckSeen *seen)
{
    return [presses, seen](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), "checkDialog");
        seen->title = dialog->windowTitle();
        seen->summary = dialog->findChild<QLabel *>("checkSummary")->text();
        if (auto *unlisted = dialog->findChild<QLabel *>("checkUnlisted"))
            seen->unlisted = unlisted->text();
        if (auto *table = dialog->findChild<QTableWidget *>("checkProblems")) {
            for (int row = 0; row < table->rowCount(); ++row)
                seen->rows.append(
                    {table->item(row, 0)->text(), table->item(row, 1)->text(), table->item(row, 2)->text()});
        }
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            seen->buttons.append(button->objectName());
            if (button->isDefault())
                seen->defaultButton = button->objectName();
        }
        for (const QString &press : presses) {
            if (press == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<QPushButton *>(press)->click();
        }
    };
}

CheckOptions checking(Platform platform, ViolationAction onViolation)
{
    CheckOptions options;
    options.platform = platform;
    options.onViolation = onViolation;
    return options;
}

// The phrases that keep the rules, as the reasons tell, numbered on from first.
QString keptNumbered(const QStringList &phrases, const PlatformRules &rules, qint64 first)
{
    QStringList kept;
    for (const QString &phrase : phrases) {
        if (problemsOf(phrase, rules, {}).isEmpty())
            kept.append(phrase);
    }
    return numberedLines(kept, first, "\n");
}

} // namespace

// The platform checks in the window: the check before an export and its dialog, 平台检查…,
// the count said before a run, and runs that leave rule-breaking phrases out.
class TestPlatformChecks : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup() { m_window.close(); }

    void exportAsksAboutLinesBreakingTheRules_data();
    void exportAsksAboutLinesBreakingTheRules();
    void csvExportIsCheckedForFormulasUnlessGuarded();
    void setActionExportsWithoutAsking_data();
    void setActionExportsWithoutAsking();
    void copyTakesEveryProblemNotOnlyThoseListed();
    void adgroupLimitIsTheFirstRow();
    void checkOnlyShowsAndWritesNothing();
    void typedLinesAreCheckedWhole();
    void longListIsCheckedInStepsThatEscStops();
    void countIsSaidBeforeTheRun();
    void limitsBeyondTheFieldsReadAsTheirLargest();
    void skippingRunNumbersTheListWithoutGaps();
    void streamedRunLeavesOutWhatBreaksTheRules_data();
    void streamedRunLeavesOutWhatBreaksTheRules();

private:
    QString status() const { return m_window->sbar->currentMessage(); }

    CodeSet m_utf8{"C.UTF-8"};
    WindowFixture m_window;
    std::optional<QTemporaryDir> m_files; // each case's own
};

void TestPlatformChecks::init()
{
    QFile::remove(SettingsFile().path());
    m_files.emplace();
    QVERIFY(m_window.open());
    QVERIFY(m_utf8.switched());
}

void TestPlatformChecks::exportAsksAboutLinesBreakingTheRules_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<QByteArray>("written"); // empty: no file, and no save dialog
    QTest::newRow("skip") << "checkSkip" << QString("手机 壳\r\n手机 膜\r\n").toUtf8();
    QTest::newRow("export anyway") << "checkExportAll"
                                   << QString("手机 壳\r\n%1\r\n手机 膜\r\n 手机\r\n").arg(kTooLong).toUtf8();
    QTest::newRow("cancel") << "checkCancel" << QByteArray();
    QTest::newRow("escape") << "escape" << QByteArray();
}

void TestPlatformChecks::exportAsksAboutLinesBreakingTheRules()
{
    QFETCH(QString, press);
    QFETCH(QByteArray, written);
    m_window->setCheckOptions(checking(Platform::Baidu, ViolationAction::Ask));
    m_window->Memo1->setPlainText(kBrokenList);
    CheckSeen seen;
    DialogScript script;
    script.then(answerCheck({press}, &seen));
    const QString path = m_files->filePath(QString("%1.txt").arg(QTest::currentDataTag()));
    if (!written.isEmpty())
        script.then(DialogScript::saveAs(path));
    QVERIFY(m_window.exportWith(script));

    QCOMPARE(seen.title, "平台检查：百度");
    QCOMPARE(seen.summary, "共 4 行，其中 2 行不符合要求。");
    QCOMPARE(seen.rows, (QList<QStringList>{{"2", kTooLong, "超过 40 字节（汉字计 2，当前 41）"},
                                            {"4", " 手机", "首尾有空格"}}));
    QCOMPARE(seen.unlisted, QString());
    QCOMPARE(seen.buttons, (QStringList{"checkCopy", "checkSkip", "checkExportAll", "checkCancel"}));
    QCOMPARE(seen.defaultButton, "checkSkip");
    QCOMPARE(QFile::exists(path), !written.isEmpty());
    if (!written.isEmpty())
        QCOMPARE(readFile(path), written);
    QCOMPARE(status(), press == "checkSkip" ? "已跳过 2 行不符合要求的短语（百度）。" : QString());
}

// A spreadsheet runs =, +, - and @ at the start of a CSV cell: the check names them unless
// the guard writes them as text.
void TestPlatformChecks::csvExportIsCheckedForFormulasUnlessGuarded()
{
    m_window->setCheckOptions(checking(Platform::Baidu, ViolationAction::Ask));
    ExportProfile csv;
    csv.format = ExportFormat::Csv;
    csv.encoding = TextEncoding::Utf8;
    m_window->setExportProfile(csv);
    m_window->Memo1->setPlainText("1. =SUM(1)\n2. 手机\n3. -免费\n4. @手机\n5. +86\n");
    CheckSeen seen;
    {
        DialogScript script;
        script.then(answerCheck({"checkCancel"}, &seen));
        QVERIFY(m_window.exportWith(script));
    }
    QCOMPARE(seen.rows, (QList<QStringList>{{"1", "=SUM(1)", "以 = 开头，表格软件会当作公式"},
                                            {"3", "-免费", "以 - 开头，表格软件会当作公式"},
                                            {"4", "@手机", "以 @ 开头，表格软件会当作公式"},
                                            {"5", "+86", "以 + 开头，表格软件会当作公式"}}));

    csv.csvGuard = true;
    m_window->setExportProfile(csv);
    const QString path = m_files->filePath("guarded.csv");
    DialogScript guarded;
    guarded.then(DialogScript::saveAs(path));
    QVERIFY(m_window.exportWith(guarded));
    QCOMPARE(readFile(path),
             QString("关键词\r\n\"'=SUM(1)\"\r\n手机\r\n\"'-免费\"\r\n\"'@手机\"\r\n\"'+86\"\r\n").toUtf8());
}

void TestPlatformChecks::setActionExportsWithoutAsking_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("skip") << int(ViolationAction::Skip) << QString("手机 壳\r\n手机 膜\r\n").toUtf8();
    QTest::newRow("export") << int(ViolationAction::Export)
                            << QString("手机 壳\r\n%1\r\n手机 膜\r\n 手机\r\n").arg(kTooLong).toUtf8();
}

// check/onViolation = skip or export: the save dialog only.
void TestPlatformChecks::setActionExportsWithoutAsking()
{
    QFETCH(int, action);
    QFETCH(QByteArray, written);
    m_window->setCheckOptions(checking(Platform::Baidu, ViolationAction(action)));
    m_window->Memo1->setPlainText(kBrokenList);
    DialogScript script;
    script.then(DialogScript::saveAs(m_files->filePath("set.txt")));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(readFile(m_files->filePath("set.txt")), written);
}

// 1,005 lines too long for Google's 80 characters: 1,000 listed, the whole list copied.
void TestPlatformChecks::copyTakesEveryProblemNotOnlyThoseListed()
{
    m_window->setCheckOptions(checking(Platform::Google, ViolationAction::Ask));
    QStringList lines{"1. ok"};
    QString expected = "行号\t关键词\t原因\r\n";
    for (int line = 2; line <= 1006; ++line) {
        const QString phrase = QString("k%1 ").arg(line) + QString(80, u'x');
        lines.append(QString("%1. %2").arg(line).arg(phrase));
        expected += QString("%1\t%2\t超过 80 个字符（当前 %3）\r\n").arg(line).arg(phrase).arg(phrase.size());
    }
    m_window->Memo1->setPlainText(lines.join('\n'));
    QGuiApplication::clipboard()->clear();
    CheckSeen seen;
    DialogScript script;
    script.then(answerCheck({"checkCopy", "checkCancel"}, &seen));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(seen.rows.size(), 1000);
    QCOMPARE(seen.rows.last().first(), "1001");
    QCOMPARE(seen.summary, "共 1,006 行，其中 1,005 行不符合要求。");
    QCOMPARE(seen.unlisted, "另有 5 行未列出");
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

// Rows past what one ad group may hold, with no split by ad group: the file's own row.
void TestPlatformChecks::adgroupLimitIsTheFirstRow()
{
    CheckOptions options = checking(Platform::Baidu, ViolationAction::Ask);
    PlatformRules baidu = options.rulesFor(Platform::Baidu);
    baidu.perAdgroup = 3;
    options.setRules(baidu);
    m_window->setCheckOptions(options);
    m_window->Memo1->setPlainText("1. 手机 壳\n2. 手机 膜\n3. 手机 套\n4. 手机 架");
    CheckSeen seen;
    DialogScript script;
    script.then(answerCheck({"checkExportAll"}, &seen))
        .then(DialogScript::saveAs(m_files->filePath("groups.txt")));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(seen.summary, "共 4 行，每行都符合要求。");
    QCOMPARE(seen.rows.size(), 1);
    QCOMPARE(seen.rows.first(), (QStringList{"", "",
                                             "共 4 行将写入同一个推广单元，超过上限（百度每个推广单元最多 3 "
                                             "个关键词）；可在“选项 › 导出”中设置“每个单元最多 N 行”。"}));
    QCOMPARE(readFile(m_files->filePath("groups.txt")),
             QString("手机 壳\r\n手机 膜\r\n手机 套\r\n手机 架\r\n").toUtf8());
}

// 平台检查…: the dialog with 关闭 and nothing else to do; without a platform, where to set one.
void TestPlatformChecks::checkOnlyShowsAndWritesNothing()
{
    m_window->Memo1->setPlainText(kBrokenList);
    QAction *check = menuAction(m_window->optionsButton->menu(), "平台检查…");
    MessageSeen noPlatform;
    {
        DialogScript script;
        script.then(DialogScript::press(QMessageBox::Ok, &noPlatform));
        check->trigger();
        QVERIFY2(script.playedOut(), qPrintable(script.report()));
    }
    QCOMPARE(noPlatform.text, "尚未选择检查平台。请在“选项 › 平台”中选择。");

    m_window->setCheckOptions(checking(Platform::Baidu, ViolationAction::Skip));
    CheckSeen seen;
    DialogScript script;
    script.then(answerCheck({"checkClose"}, &seen));
    check->trigger();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen.buttons, (QStringList{"checkCopy", "checkClose"}));
    QCOMPARE(seen.rows.size(), 2);
    QCOMPARE(m_window->Memo1->toPlainText(), kBrokenList);
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList());
}

// 200,001 lines: a run of its own with progress; Esc stops it with nothing asked or written.
// A line typed by hand is checked and reported as it stands, ". " inside it or not; only the
// number of a numbered line is no part of its phrase.
void TestPlatformChecks::typedLinesAreCheckedWhole()
{
    const QString numbered = QString(80, u'x');                 // 80 characters: allowed
    const QString typed = "St. Louis " + QString(71, u'y');     // 81 characters
    const QString numberedWithDot = "Mr. " + QString(76, u'z'); // 80 characters
    const QString list = QString("1. %1\n%2\nDr. Who\n4. %3").arg(numbered, typed, numberedWithDot);
    m_window->Memo1->setPlainText(list);
    m_window->setCheckOptions(checking(Platform::Google, ViolationAction::Skip));
    CheckSeen seen;
    {
        DialogScript script;
        script.then(answerCheck({"checkClose"}, &seen));
        menuAction(m_window->optionsButton->menu(), "平台检查…")->trigger();
        QVERIFY2(script.playedOut(), qPrintable(script.report()));
    }
    QCOMPARE(seen.summary, "共 4 行，其中 1 行不符合要求。");
    QCOMPARE(seen.rows, (QList<QStringList>{{"2", typed, "超过 80 个字符（当前 81）"}}));
    QCOMPARE(m_window->Memo1->toPlainText(), list);

    // Skipped on export, the typed line goes whole and the others are written as checked.
    DialogScript save;
    save.then(DialogScript::saveAs(m_files->filePath("typed.txt")));
    QVERIFY(m_window.exportWith(save));
    QCOMPARE(readFile(m_files->filePath("typed.txt")),
             QString("%1\r\nDr. Who\r\n%2\r\n").arg(numbered, numberedWithDot).toUtf8());
}

void TestPlatformChecks::longListIsCheckedInStepsThatEscStops()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->setCheckOptions(checking(Platform::Baidu, ViolationAction::Ask));
    QStringList lines = numberedKeywords("手机 壳", 200'000);
    lines.append(kTooLong);
    m_window->Memo1->setPlainText(lines.join('\n'));
    {
        DialogScript none;
        QSignalSpy ended(m_window.get(), &TForm1::runEnded);
        QTest::mouseClick(m_window->btnExport, Qt::LeftButton);
        QVERIFY(m_window->isRunning());
        QVERIFY(m_window->findChild<QProgressBar *>("runProgress")->isVisible());
        m_window->Memo2->setFocus();
        QTest::keyClick(m_window->Memo2, Qt::Key_Escape);
        QVERIFY(ended.wait(30'000));
        QVERIFY2(none.playedOut(), qPrintable(none.report()));
    }
    CheckSeen seen;
    DialogScript script;
    script.then(answerCheck({"checkCancel"}, &seen));
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QTest::mouseClick(m_window->btnExport, Qt::LeftButton);
    QVERIFY(ended.wait(30'000));
    QTRY_VERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen.summary, "共 200,001 行，其中 1 行不符合要求。");
    QCOMPARE(seen.rows.size(), 2); // the file's row first: far more than one ad group holds
    QVERIFY(seen.rows.first().last().startsWith("共 200,001 行将写入同一个推广单元"));
    QCOMPARE(seen.rows.last(), (QStringList{"200001", kTooLong, "超过 40 字节（汉字计 2，当前 41）"}));
}

// The status bar says the count as the run starts, and the large run's question too.
void TestPlatformChecks::countIsSaidBeforeTheRun()
{
    m_window->setCheckOptions(checking(Platform::Baidu, ViolationAction::Ask));
    m_window.enterKeywords("手机", {"北京上海广州深圳杭州南京成都重庆武汉", "壳", "膜", "套"});
    QVERIFY(m_window.clickButtons("2"));
    // Pairs with the long keyword pass 40 bytes: three of six.
    QCOMPARE(status(), "将生成 6 行，其中 3 行超过百度 40 字节的上限。");
    QCOMPARE(m_window.get()->listLineCount(), 6);

    m_window->setLargeRunThreshold(2);
    MessageSeen question;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Cancel, &question));
    QVERIFY(m_window.clickButtons("1"));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QVERIFY2(question.text.endsWith("\n\n将生成 4 行，其中 1 行超过百度 40 字节的上限。"),
             qPrintable(question.text));
}

// A settings file edited by hand with limits no field takes: read as the fields' largest, and
// the count before the run stays small (a table as wide as the limit used to be built).
void TestPlatformChecks::limitsBeyondTheFieldsReadAsTheirLargest()
{
    m_window.close();
    const QString settings = SettingsFile().path();
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QVERIFY(writeFile(settings, "[check]\nplatform=google\ngoogle\\maxLength=2147483647\n"
                                "google\\maxWords=2147483647\ngoogle\\perAdgroup=99999999999\n"));
    QVERIFY(m_window.open());
    const PlatformRules google = m_window->checkOptions().current();
    QCOMPARE(google.maxLength, kMaxLengthLimit);
    QCOMPARE(google.maxWords, kMaxWordsLimit);
    QCOMPARE(google.perAdgroup, kMaxPerAdgroupLimit);
    m_window.enterKeywords("手机", {"北京", "上海", "广州"});
    QVERIFY(m_window.clickButtons("2"));
    QCOMPARE(status(), "将生成 3 行，全部符合 Google Ads 的要求。");
    QCOMPARE(m_window.get()->listLineCount(), 3);
}

// check/onViolation = skip: the list takes only the phrases that keep the rules, numbered on
// from its last line without a gap, whatever the pieces the run took.
void TestPlatformChecks::skippingRunNumbersTheListWithoutGaps()
{
    CheckOptions options = checking(Platform::Baidu, ViolationAction::Skip);
    PlatformRules baidu = options.rulesFor(Platform::Baidu);
    baidu.maxLength = 24;
    options.setRules(baidu);
    m_window->setCheckOptions(options);
    const QStringList keywords = numberedKeywords("词", 14) + QStringList{"很长的一个关键词"};
    m_window.enterKeywords("手机", keywords);
    m_window->Memo1->setPlainText("1. 旧的一行");
    QVERIFY(m_window.clickButtons("3"));
    const QStringList phrases = bruteForcePhrases("手机", keywords, 3);
    QCOMPARE(m_window->Memo1->toPlainText(), "1. 旧的一行\n" + keptNumbered(phrases, baidu, 2));
    QVERIFY(m_window->listLineCount() < 1 + phrases.size());
    QCOMPARE(status(), QString("已跳过 %1 行不符合要求的短语（百度）。")
                           .arg(1 + phrases.size() - m_window->listLineCount()));
}

void TestPlatformChecks::streamedRunLeavesOutWhatBreaksTheRules_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("answer"); // to the question in ask mode
    QTest::addColumn<bool>("skips");
    QTest::newRow("set to skip") << int(ViolationAction::Skip) << QString() << true;
    QTest::newRow("asked, skip") << int(ViolationAction::Ask) << "yes" << true;
    QTest::newRow("asked, write anyway") << int(ViolationAction::Ask) << "no" << false;
}

void TestPlatformChecks::streamedRunLeavesOutWhatBreaksTheRules()
{
    QFETCH(int, action);
    QFETCH(QString, answer);
    QFETCH(bool, skips);
    m_window->setCheckOptions(checking(Platform::Google, ViolationAction(action)));
    const QStringList keywords = numberedKeywords("kw", 12) + QStringList{"a!", "b?"};
    m_window.enterKeywords("phone", keywords);
    m_window->setLargeRunThreshold(10);
    const QString path = m_files->filePath("streamed.txt");
    MessageSeen question;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Save)).then(DialogScript::saveAs(path));
    if (!answer.isEmpty())
        script.then(DialogScript::answerNamed(answer, &question));
    QVERIFY(m_window.clickButtons("2"));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    const QStringList phrases = bruteForcePhrases("phone", keywords, 2);
    QStringList written;
    for (const QString &phrase : phrases) {
        if (!skips || problemsOf(phrase, PlatformRules::defaults(Platform::Google), {}).isEmpty())
            written.append(phrase);
    }
    QCOMPARE(readFile(path), (written.join("\r\n") + "\r\n").toUtf8());
    QCOMPARE(written.size(), skips ? 66 : 91);
    if (!answer.isEmpty())
        QCOMPARE(question.text, "将生成 91 行，其中 25 行不符合 Google Ads 的要求。\n是否跳过这些行？");
}

QTEST_MAIN(TestPlatformChecks)
#include "tst_PlatformChecks.moc"

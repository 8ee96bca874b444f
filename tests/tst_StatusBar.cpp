/*
 * Checks what the status bar says after each command and that the message stays readable.
 * messageFault compares the message label's full text, shown text, tool tip, width and overlap
 * with the bar's other widgets. It returns a description of the first thing wrong, or an empty
 * string when nothing is. Each test opens and activates the window through the fixture, fills the
 * boxes and runs commands as a user would, through runCommand or the window's own methods. Where a
 * run is involved, the test waits for runEnded. baiduChecks sets rule checks to Baidu, with each
 * test choosing what happens when a rule is broken.
 */
#include "DialogScript.h"
#include "ElidedLabel.h"
#include "Files.h"
#include "Menus.h"
#include "PhraseOracle.h"
#include "ProjectFlow.h"
#include "RunController.h"
#include "StatusBar.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "core/ProjectFile.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;
using namespace tarvique;

namespace {

// How long a single run may take before a test gives up.
constexpr int kRunPatienceMs = 60000;

// What the status bar's message label shows of the message: the whole of it, or its start
// ending in "…" with the whole as the tool tip; and it lies under no other widget of the bar.
QString messageFault(const StatusBar *bar)
{
    const ElidedLabel *label = bar->messageLabel();
    const QString message = bar->currentMessage();
    // The label's full text and its tool tip must both be the whole message.
    if (label->fullText() != message || label->toolTip() != message)
        return "the label holds " + label->fullText();
    const QString shown = label->text();
    // The shown text is either the message itself or a start of it followed by …; chopped(1) drops
    // the … before the start is compared.
    if (shown != message && !(shown.endsWith(u'…') && message.startsWith(shown.chopped(1))))
        return "the label shows " + shown;
    // The shown text must fit inside the label's contents rect, so the eliding cut enough.
    if (label->fontMetrics().horizontalAdvance(shown) > label->contentsRect().width())
        return "the text is wider than the label";
    // Only the bar's direct children are checked, and only visible ones count as covering the
    // label.
    for (const QWidget *child : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != label && child->isVisible() && child->geometry().intersects(label->geometry()))
            return "the label lies under " + child->objectName();
    }
    return {};
}

// Checks against Baidu's rules, without asking.
CheckOptions baiduChecks(ViolationAction action)
{
    // The action on a broken rule is the caller's: Ask, Export and Skip are each used by a test
    // below.
    CheckOptions checks;
    checks.platform = Platform::Baidu;
    checks.onViolation = action;
    return checks;
}

} // namespace

// What the status bar tells after each command, readable whatever else the bar shows.
class TestStatusBar : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup() { m_window.close(); }

    void eachCommandSaysWhatItDid_data();
    void eachCommandSaysWhatItDid();
    void ruleCountIsExactWithTheSmartJoins_data();
    void ruleCountIsExactWithTheSmartJoins();
    void ruleCountStaysReadableBesideTheProgress();
    void longMessageIsElidedWithTheWholeAsToolTip_data();
    void longMessageIsElidedWithTheWholeAsToolTip();
    void cancelSaysWhatWasKept_data();
    void cancelSaysWhatWasKept();
    void dedupProgressCountsLines();
    void secondaryLabelCountsTheLines_data();
    void secondaryLabelCountsTheLines();
    void secondaryLabelFollowsTyping();

private:
    StatusBar *bar() const { return m_window->sbar; }
    bool runCommand(const QString &command);

    WindowFixture m_window;
};

// Esc, which cancels a run, is the window's shortcut: the window must be the active one.
void TestStatusBar::init()
{
    QVERIFY(m_window.open());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Runs a command as the user gives it; false when a run it started did not end.
bool TestStatusBar::runCommand(const QString &command)
{
    // 整理 is a button click that returns at once, 列表去重 starts a run and waits for runEnded, and
    // anything else goes to the fixture's clickButtons.
    if (command == "整理") {
        QTest::mouseClick(m_window->tidyKeywords, Qt::LeftButton);
        return true;
    }
    if (command == "列表去重") {
        // The spy is made before dedupList, so an end emitted during the call is not missed.
        QSignalSpy ended(m_window.get(), &TForm1::runEnded);
        m_window->dedupList();
        return ended.wait(kRunPatienceMs);
    }
    return m_window.clickButtons(command);
}

void TestStatusBar::eachCommandSaysWhatItDid_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("status");
    // Two keywords give two lines, both within Baidu's rules.
    QTest::newRow("方案一") << "a\nb"
                            << "" << QStringList{"1"} << "将生成 2 行，全部符合百度的要求。";
    QTest::newRow("方案二 after 方案一")
        << "a\nb\nc"
        << "" << QStringList{"1", "2"} << "将生成 3 行，全部符合百度的要求。";
    QTest::newRow("清除 after a run") << "a\nb"
                                      << "" << QStringList{"1", "C"} << "";
    // The leading blank of " a" is trimmed (1), ｂ becomes half-width (1), the empty line goes (1),
    // and the trimmed a now repeats a (1 duplicate); no line had inner blanks to merge (0).
    QTest::newRow("整理")
        << " a\na\n\nｂ"
        << "" << QStringList{"整理"}
        << "整理完成：去除首尾空白 1 行，合并空白 0 行，全角转半角 1 行，删除空行 1 行，删除重复 1 行。";
    QTest::newRow("整理, nothing to do") << "a\nb"
                                         << "" << QStringList{"整理"} << "副关键词无需整理。";
    // The third line repeats the first line's phrase, so 1 is removed and 2 remain.
    QTest::newRow("列表去重") << ""
                              << "1. 主 a\n2. 主 b\n3. 主 a" << QStringList{"列表去重"}
                              << "删除重复 1 行，剩余 2 行。";
    QTest::newRow("列表去重, no repeats")
        << ""
        << "1. 主 a\n2. 主 b" << QStringList{"列表去重"} << "列表中没有重复的短语。";
}

void TestStatusBar::eachCommandSaysWhatItDid()
{
    QFETCH(QString, keywords);
    QFETCH(QString, list);
    QFETCH(QStringList, commands);
    QFETCH(QString, status);
    m_window->setCheckOptions(baiduChecks(ViolationAction::Ask));
    m_window.enterKeywords("主", keywords.split('\n'));
    m_window->Memo1->setPlainText(list);
    for (const QString &command : commands)
        QVERIFY2(runCommand(command), qPrintable(command));
    QCOMPARE(bar()->currentMessage(), status);
    QCOMPARE(messageFault(bar()), QString());
}

void TestStatusBar::ruleCountIsExactWithTheSmartJoins_data()
{
    QTest::addColumn<int>("join");
    QTest::addColumn<QString>("status");
    // 主 and 19 Chinese characters take 40 bytes together with no blank between them.
    QTest::newRow("智能连接") << int(JoinMode::Smart) << "将生成 2 行，全部符合百度的要求。";
    // With a blank between them, the long line needs 41 bytes, one over the limit; the b line
    // stays within it.
    QTest::newRow("空格连接") << int(JoinMode::Blank) << "将生成 2 行，其中 1 行超过百度 40 字节的上限。";
}

// The smart joins put a blank only between letters or digits: the count knows where.
void TestStatusBar::ruleCountIsExactWithTheSmartJoins()
{
    QFETCH(int, join);
    QFETCH(QString, status);
    m_window->setCheckOptions(baiduChecks(ViolationAction::Export));
    m_window->setPhraseOptions({.join = JoinMode(join)});
    m_window.enterKeywords("主", {QString(19, u'词'), "b"});
    QVERIFY(runCommand("1"));
    QCOMPARE(bar()->currentMessage(), status);
}

// The count of phrases that break the rules is told as the run starts and stays in sight,
// whole, beside the progress bar while the run goes on.
void TestStatusBar::ruleCountStaysReadableBesideTheProgress()
{
    DialogScript noQuestion;
    m_window->setCheckOptions(baiduChecks(ViolationAction::Skip));
    QStringList keywords = numberedKeywords("词", 36);
    // Four long keywords among 36 numbered ones make some lines break the rule, so the message has
    // a count to give.
    for (int at = 0; at < 4; ++at)
        keywords.append(QString("很长的关键词第%1个很长很长").arg(at));
    m_window.enterKeywords("主", keywords);
    QSignalSpy progress(m_window->findChild<QProgressBar *>("runProgress"), &QProgressBar::valueChanged);
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QTest::mouseClick(m_window->bsSkinButton4, Qt::LeftButton);
    // The first progress step shows the run is under way; the message is checked while the
    // progress bar is showing beside it.
    QVERIFY(progress.wait(10000));
    QVERIFY(m_window->isRunning());
    QVERIFY(m_window->findChild<QProgressBar *>("runProgress")->isVisible());
    QVERIFY2(bar()->currentMessage().startsWith("将生成 91,390 行，其中"),
             qPrintable(bar()->currentMessage()));
    QCOMPARE(messageFault(bar()), QString());
    // Shown whole, not elided, while the run goes on.
    QCOMPARE(bar()->messageLabel()->text(), bar()->currentMessage());
    QVERIFY(ended.wait(kRunPatienceMs));
    // The help link is in sight again once the run has ended.
    QVERIFY(m_window->bsSkinLinkLabel1->isVisible());
    QVERIFY2(noQuestion.playedOut(), qPrintable(noQuestion.report()));
}

void TestStatusBar::longMessageIsElidedWithTheWholeAsToolTip_data()
{
    QTest::addColumn<QString>("project");
    QTest::newRow("no project") << "";
    QTest::newRow("项目：客户A") << "客户A";
}

// 整理's summary is longer than the room left of the help link (and right of an open project's
// name): its start shows, the tool tip has it whole, and the help link stays where it is.
void TestStatusBar::longMessageIsElidedWithTheWholeAsToolTip()
{
    QFETCH(QString, project);
    QTemporaryDir dir;
    if (!project.isEmpty()) {
        // A project file in the temporary folder, opened before the keywords are entered.
        const QString path = dir.filePath(project + ".tvq");
        QCOMPARE(writeProject({.name = project}, path).outcome, SaveResult::Saved);
        m_window->projects()->open(path);
        // Opening may finish later, so QTRY_VERIFY waits for it.
        QTRY_VERIFY(m_window->projects()->isOpen());
    }
    // The same input as the 整理 row, whose summary is long.
    m_window.enterKeywords("主", {" a", "a", "", "ｂ"});
    QVERIFY(runCommand("整理"));
    const QString summary = bar()->currentMessage();
    QVERIFY(summary.startsWith("整理完成："));
    QCOMPARE(messageFault(bar()), QString());
    QVERIFY(bar()->messageLabel()->text().endsWith(u'…'));
    // The label ends left of the help link's x, so the two do not meet.
    QVERIFY(bar()->messageLabel()->geometry().right() < m_window->bsSkinLinkLabel1->x());
    QCOMPARE(bar()->messageLabel()->toolTip(), summary);
    if (project.isEmpty())
        return;
    // A message stands in for the widgets on the left while it shows, the project's name too.
    const auto *projectLabel = bar()->findChild<QLabel *>("projectStatus");
    QVERIFY(projectLabel);
    // Hidden while the message shows, and visible again once the message is cleared.
    QVERIFY(!projectLabel->isVisible());
    bar()->clearMessage();
    QVERIFY(projectLabel->isVisible());
    QCOMPARE(projectLabel->text(), "项目：" + project + " *");
    // The project's name stays left of the message label.
    QVERIFY(projectLabel->geometry().right() < bar()->messageLabel()->x());
}

void TestStatusBar::cancelSaysWhatWasKept_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("status");
    QTest::newRow("into the list") << "list"
                                   << "已取消，关键词列表已恢复";
    QTest::newRow("列表去重") << "dedup"
                              << "已取消，关键词列表已恢复";
    QTest::newRow("into a file") << "file"
                                 << "已取消，未写入文件";
    QTest::newRow("导入") << "import"
                          << "已取消导入，副关键词未改变";
    QTest::newRow("打开项目") << "project"
                              << "已取消打开项目，窗口内容未改变";
}

// Esc takes the run back and says what that left.
void TestStatusBar::cancelSaysWhatWasKept()
{
    QFETCH(QString, destination);
    QFETCH(QString, status);
    QTemporaryDir dir;
    QSignalSpy progress(m_window->findChild<QProgressBar *>("runProgress"), &QProgressBar::valueChanged);
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    DialogScript script;
    // A file takes lines far faster than the list: 3,921,225 of them outlast Esc on a busy machine.
    const int runKeywords = destination == "file" ? 100 : destination == "list" ? 60 : 0;
    m_window.enterKeywords("主", runKeywords > 0 ? numberedKeywords("词", runKeywords) : QStringList{"手机"});
    const QString keywords = m_window->Memo2->toPlainText();
    if (destination == "dedup") {
        // 300,000 numbered lines to dedup, so the run is still going when Esc arrives.
        m_window->Memo1->setPlainText(numberedLines(numberedKeywords("词", 300'000), 1, "\n"));
        m_window->dedupList();
    } else if (destination == "import") {
        QVERIFY(writeFile(dir.filePath("kw.txt"), numberedKeywords("词", 300'000).join('\n').toUtf8()));
        // The import asks a question first, and Discard is the answer given.
        script.then(DialogScript::press(QMessageBox::Discard));
        m_window->importFiles({dir.filePath("kw.txt")});
    } else if (destination == "project") {
        const Project project{.name = "长", .list = numberedLines(numberedKeywords("词", 300'000), 1, "\n")};
        QCOMPARE(writeProject(project, dir.filePath("长.tvq")).outcome, SaveResult::Saved);
        m_window->projects()->open(dir.filePath("长.tvq"));
    } else {
        if (destination == "file") {
            // A threshold of 10 makes the run count as large, so it asks Save and then for a
            // place; after Esc, a.txt must still not exist.
            m_window->setLargeRunThreshold(10);
            script.then(DialogScript::press(QMessageBox::Save))
                .then(DialogScript::saveAs(dir.filePath("a.txt")));
        }
        QTest::mouseClick(m_window->bsSkinButton4, Qt::LeftButton);
    }
    QVERIFY(progress.wait(10000));
    QVERIFY(m_window->isRunning());
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    m_window->Memo2->setFocus();
    QTest::keyClick(m_window->Memo2, Qt::Key_Escape);
    // The run may already have ended by the time Esc returns, and wait would then miss that
    // signal; size() == 1 counts it.
    QVERIFY(ended.size() == 1 || ended.wait(kRunPatienceMs));
    QCOMPARE(bar()->currentMessage(), status);
    QCOMPARE(messageFault(bar()), QString());
    // Whatever was cancelled, the file, main keyword, keywords and project state are as they were
    // before.
    QVERIFY(!QFile::exists(dir.filePath("a.txt")));
    QCOMPARE(m_window->Edit1->text(), QString("主"));
    QCOMPARE(m_window->Memo2->toPlainText(), keywords);
    QVERIFY(!m_window->projects()->isOpen());
}

// The progress of 列表去重 counts lines: those read of the list, then those written of what
// is left.
void TestStatusBar::dedupProgressCountsLines()
{
    QStringList phrases = numberedKeywords("词", 150'000);
    // 150,000 phrases plus the first 50,000 again make 200,000 lines, of which 50,000 are repeats.
    phrases += phrases.mid(0, 50'000);
    m_window->Memo1->setPlainText(numberedLines(phrases, 1, "\n") + "\n");
    auto *runs = m_window->findChild<RunController *>();
    QSignalSpy progress(runs, &RunController::progressed);
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    m_window->dedupList();
    QVERIFY(ended.wait(kRunPatienceMs));
    // The counts are formatted as the test's locale writes them.
    QCOMPARE(
        bar()->currentMessage(),
        QString("删除重复 %1 行，剩余 %2 行。").arg(QLocale().toString(50'000), QLocale().toString(150'000)));
    QVERIFY(progress.size() > 2);
    QList<qint64> totals;
    for (const QList<QVariant> &step : progress) {
        const qint64 produced = step.at(0).toLongLong();
        const qint64 total = step.at(1).toLongLong();
        // Each step's total is either the 200,000 lines read or the 150,000 lines written.
        QVERIFY2(total == 200'000 || total == 150'000, qPrintable(QString::number(total)));
        QVERIFY(produced >= 0 && produced <= total);
        // Consecutive equal totals collapse into one entry, leaving the phases in order.
        if (totals.isEmpty() || totals.last() != total)
            totals.append(total);
    }
    // Reading comes first, then writing, with no return to reading.
    QCOMPARE(totals, (QList<qint64>{200'000, 150'000}));
    // The last step has written all 150,000 lines.
    QCOMPARE(progress.last().at(0).toLongLong(), 150'000);
}

void TestStatusBar::secondaryLabelCountsTheLines_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("label");
    QTest::newRow("empty") << ""
                           << "副关键词（0）";
    QTest::newRow("one line") << "a"
                              << "副关键词（1）";
    // A final line break adds no line, but an empty line in the middle counts.
    QTest::newRow("final line break") << "a\nb\n"
                                      << "副关键词（2）";
    QTest::newRow("blank line inside") << "a\n\nb"
                                       << "副关键词（3）";
    // The break after the last k adds no line, so 1,234 lines are counted and shown with a group
    // separator.
    QTest::newRow("thousands") << QString("k\n").repeated(1234) << "副关键词（1,234）";
    QTest::newRow("six digits") << QString("k\n").repeated(123'456) << "副关键词（123,456）";
}

void TestStatusBar::secondaryLabelCountsTheLines()
{
    QFETCH(QString, keywords);
    QFETCH(QString, label);
    m_window->Memo2->setPlainText(keywords);
    QCOMPARE(m_window->bsSkinStdLabel2->text(), label);
    // The label is at least as wide as its minimum size hint, so the count is not cut off.
    QVERIFY(m_window->bsSkinStdLabel2->minimumSizeHint().width() <= m_window->bsSkinStdLabel2->width());
}

// Each line typed or taken back shows at once; an undone import too.
void TestStatusBar::secondaryLabelFollowsTyping()
{
    typeText(m_window->Memo2, "a\nb");
    QCOMPARE(m_window->bsSkinStdLabel2->text(), QString("副关键词（2）"));
    // Return after b starts an empty last line, which the count leaves out until c is typed into
    // it.
    QTest::keyClick(m_window->Memo2, Qt::Key_Return);
    QCOMPARE(m_window->bsSkinStdLabel2->text(), QString("副关键词（2）"));
    QTest::keyClicks(m_window->Memo2, "c");
    QCOMPARE(m_window->bsSkinStdLabel2->text(), QString("副关键词（3）"));
    QTest::keyClick(m_window->Memo2, Qt::Key_Backspace);
    // The first Backspace removes c and the second removes the line break, taking the count back
    // to 2.
    QTest::keyClick(m_window->Memo2, Qt::Key_Backspace);
    QCOMPARE(m_window->bsSkinStdLabel2->text(), QString("副关键词（2）"));
    m_window->tidySecondaryKeywords();
    m_window->Memo2->setPlainText(QString("k\n").repeated(916));
    QCOMPARE(m_window->bsSkinStdLabel2->text(), QString("副关键词（916）"));
}

QTEST_MAIN(TestStatusBar)
#include "tst_StatusBar.moc"

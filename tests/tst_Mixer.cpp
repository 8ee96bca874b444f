/*
 * Drives the 多列组合 window the way a user would. Each test opens it from the main window's menu or
 * shortcut, types group names and words, and sets the pattern, join, filter and length controls.
 * It then clicks buttons and checks the count line, the main list Memo1, the written files, saved
 * projects and what survives a restart. Each test gets its own temporary directory and an open
 * main window from init, and cleanup closes the window before the directory goes. Controls are
 * found by object name through control<T>, and each run is followed by a wait on isRunning bounded
 * by kRunPatienceMs.
 */
#include "DialogScript.h"
#include "Files.h"
#include "Menus.h"
#include "MixerWindow.h"
#include "ProjectFlow.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "core/ExportProfile.h"
#include "core/ProjectFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;
using namespace tarvique;

namespace {

// One minute is the upper bound on waiting for a run or a project load to finish; qWaitFor gives
// up after it and returns false.
constexpr int kRunPatienceMs = 60'000;

// The list's lines as a run numbers them, from the first number on.
QString numbered(const QStringList &phrases, int first = 1)
{
    QStringList lines;
    for (const QString &phrase : phrases)
        lines.append(QStringLiteral("%1. %2").arg(first++).arg(phrase));
    // For example, numbered({"a", "b"}, 2) gives "2. a\n3. b", with no break after the last line,
    // matching the list's plain text.
    return lines.join(u'\n');
}

// For example, wordsNumbered("词1", 3) gives 词10, 词11, 词12, so each group holds distinct words and
// group sizes multiply without duplicates.
QStringList wordsNumbered(const QString &stem, int count)
{
    QStringList words;
    for (int word = 0; word < count; ++word)
        words.append(stem + QString::number(word));
    return words;
}

} // namespace

// 多列组合 driven through its own controls, as a user does.
class TestMixer : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it builds the application object, so process-wide setup
    // goes here and application setup goes in initTestCase.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup();

    void menuAndShortcutOpenTheWindow();
    void controlsMakeThePhrasesListed_data();
    void controlsMakeThePhrasesListed();
    void faultsAreWordedInTheCountLine_data();
    void faultsAreWordedInTheCountLine();
    void runIsOneUndoStepNumberedOn();
    void escapeDuringALargeRunRestoresTheList();
    void largeRunAsksFirst();
    void excludeListSaysItsLinesAndDropsThem();
    void excludeFileIsReadInAnyCommonEncoding_data();
    void excludeFileIsReadInAnyCommonEncoding();
    void largeExcludeFileIsReadBesideTheWindow();
    void unreadableExcludeFileSaysWhyAndStopsTheRun();
    void adGroupsAreNamedByAGroupsWord();
    void writeToFileWritesThePhrases();
    void stateAndSizeSurviveARestart();
    void projectKeepsTheState();
    void projectSavedAtOnceHoldsTheLastKeystroke();
    void lastKeystrokeSurvivesTheProgramsEnd();

private:
    MixerWindow *mixer() const { return m_window->mixer(); }
    template <typename T>
    T *control(const QString &name) const
    {
        // A missing control ends the whole test process through qFatal rather than failing one
        // test, since every later step would use the null pointer.
        T *found = mixer()->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    void openMixer();
    void typeGroup(int group, const QString &name, const QStringList &words);
    void click(const QString &button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    QString countLine() const { return control<QLabel>(QStringLiteral("mixerCount"))->text(); }
    bool generate();
    void chooseExcludeFile(const QString &path);
    QLabel *excludeLines() const { return control<QLabel>(u"excludeLines"_qs); }

    WindowFixture m_window;
    // This is recreated in init and dropped in cleanup, so files written by one test never reach
    // the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMixer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_window.open());
    // The settings file outlives a test: each starts from the plain text export.
    m_window->setExportProfile({});
}

void TestMixer::cleanup()
{
    m_window.close();
    // The directory is reset only after the window closes, the reverse of the order in init.
    m_dir.reset();
}

void TestMixer::openMixer()
{
    // The entry is found by its text inside optionsMenu; QVERIFY returns early if it is absent.
    QAction *open = menuAction(m_window->findChild<QMenu *>(QStringLiteral("optionsMenu")), u"多列组合…"_qs);
    QVERIFY(open);
    open->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(mixer()));
}

// Renames the group and types its words into its box, one a line.
void TestMixer::typeGroup(int group, const QString &name, const QStringList &words)
{
    auto *nameBox = control<QLineEdit>(u"groupName" + QString::number(group));
    nameBox->setFocus();
    // Selecting all first lets the typed name replace the default 第N组 instead of appending to it.
    nameBox->selectAll();
    typeText(nameBox, name);
    auto *box = control<TextBox>(u"groupWords" + QString::number(group));
    box->setFocus();
    typeText(box, words.join(u'\n'));
}

// Clicks 生成到列表 and waits for the run to end.
bool TestMixer::generate()
{
    click(QStringLiteral("mixerToList"));
    // This returns false when the run is still going after kRunPatienceMs, so callers wrap it in
    // QVERIFY.
    return QTest::qWaitFor([this] { return !m_window->isRunning(); }, kRunPatienceMs);
}

// Chooses the file in 排除已有关键词's file dialog.
void TestMixer::chooseExcludeFile(const QString &path)
{
    DialogScript script;
    // The dialog's answer is queued before the click that opens it; report() says which step did
    // not play out.
    script.then(DialogScript::saveAs(path));
    click(u"excludeFile"_qs);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
}

void TestMixer::menuAndShortcutOpenTheWindow()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Ctrl+M is sent to the main window, which is made active first so that the shortcut reaches
    // it.
    QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowExposed(mixer()));
    QCOMPARE(mixer()->windowTitle(), QStringLiteral("多列组合"));
    QCOMPARE(control<QLineEdit>(u"groupName1"_qs)->text(), QStringLiteral("第1组"));
    QCOMPARE(control<QLineEdit>(u"groupName2"_qs)->text(), QStringLiteral("第2组"));
    // Only two groups show at first; the third exists but is hidden, so it is checked against the
    // mixer window with isVisibleTo.
    QVERIFY(!control<QLineEdit>(u"groupName3"_qs)->isVisibleTo(mixer()));
    // Closing hides the window; the menu entry must show it again.
    mixer()->close();
    QVERIFY(!mixer()->isVisible());
    openMixer();
    QVERIFY(mixer()->isVisible());
}

// Groups 地域 (北京, 上海) and 产品 (鲜花, 鲜花速递), then the controls of each case.
void TestMixer::controlsMakeThePhrasesListed_data()
{
    QTest::addColumn<bool>("optionalRegion");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("everyOrder");
    QTest::addColumn<QString>("join");
    QTest::addColumn<QString>("onlyWith");
    QTest::addColumn<QString>("without");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("phrases");

    // Two regions by two products, in group order, gives 2 × 2 = 4 phrases with the region first.
    QTest::newRow("every group in order")
        << false << "" << false << "空格（默认）"
        << ""
        << "" << 0 << "将生成 4 行"
        << QStringList{"北京 鲜花", "北京 鲜花速递", "上海 鲜花", "上海 鲜花速递"};
    // With 地域 optional, the pattern 产品 地域 takes each product once with no region and once with
    // each region: 2 × (1 + 2) = 6.
    QTest::newRow("a pattern with an optional group")
        << true << "产品 地域" << false << "空格（默认）"
        << ""
        << "" << 0 << "将生成 6 行"
        << QStringList{"鲜花", "鲜花 北京", "鲜花 上海", "鲜花速递", "鲜花速递 北京", "鲜花速递 上海"};
    // Every order adds the reverse group order: 4 + 4 = 8 phrases.
    QTest::newRow("every order") << false << "" << true << "空格（默认）"
                                 << ""
                                 << "" << 0 << "将生成 8 行"
                                 << QStringList{"北京 鲜花",     "北京 鲜花速递", "上海 鲜花",
                                                "上海 鲜花速递", "鲜花 北京",     "鲜花 上海",
                                                "鲜花速递 北京", "鲜花速递 上海"};
    // With a filter set, the expected count reads as an upper bound, 最多 8 行; dropping phrases that
    // hold 速递 leaves 4 of the 8.
    QTest::newRow("without") << false << "" << true << "空格（默认）"
                             << ""
                             << "速递" << 0 << "最多 8 行"
                             << QStringList{"北京 鲜花", "上海 鲜花", "鲜花 北京", "鲜花 上海"};
    // With no join, 上海鲜花 is 4 characters and fits the limit of 4, while 上海鲜花速递 at 6 does not. In
    // the other rows a limit of 0 keeps every phrase.
    QTest::newRow("only with and a length, joined by nothing")
        << false << "" << true << "无"
        << "上海"
        << "" << 4 << "最多 8 行" << QStringList{"上海鲜花", "鲜花上海"};
}

void TestMixer::controlsMakeThePhrasesListed()
{
    QFETCH(bool, optionalRegion);
    QFETCH(QString, pattern);
    QFETCH(bool, everyOrder);
    QFETCH(QString, join);
    QFETCH(QString, onlyWith);
    QFETCH(QString, without);
    QFETCH(int, maxCharacters);
    QFETCH(QString, count);
    QFETCH(QStringList, phrases);

    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs, u"鲜花速递"_qs});
    QCOMPARE(control<QLabel>(u"groupCount1"_qs)->text(), QStringLiteral("2 个词"));
    if (optionalRegion)
        control<QCheckBox>(u"groupOptional1"_qs)->click();
    if (!pattern.isEmpty()) {
        typeText(control<QLineEdit>(u"patternNames"_qs), pattern);
        click(u"addPattern"_qs);
    }
    if (everyOrder)
        click(u"addEveryOrder"_qs);
    control<QComboBox>(u"mixerJoin"_qs)->setCurrentText(join);
    typeText(control<QPlainTextEdit>(u"onlyWith"_qs), onlyWith);
    typeText(control<QPlainTextEdit>(u"without"_qs), without);
    control<QSpinBox>(u"maxCharacters"_qs)->setValue(maxCharacters);
    // The count line is checked before the run, from the controls alone.
    QCOMPARE(countLine(), count);

    QVERIFY(generate());
    // The list starts empty, so the numbering starts at 1.
    QCOMPARE(m_window->Memo1->toPlainText(), numbered(phrases));
}

void TestMixer::faultsAreWordedInTheCountLine_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("fault");
    // Only group 1 gets words, so the fault names the empty group by its default name 第2组.
    QTest::newRow("empty group") << ""
                                 << "组“第2组”没有关键词";
    // Both groups have words, but the pattern names 产品, which matches no group's name.
    QTest::newRow("unknown group in a pattern") << "第1组 产品"
                                                << "组合顺序中的“产品”不是任何一组的名称";
}

void TestMixer::faultsAreWordedInTheCountLine()
{
    QFETCH(QString, pattern);
    QFETCH(QString, fault);
    openMixer();
    typeText(control<TextBox>(u"groupWords1"_qs), u"北京"_qs);
    if (!pattern.isEmpty()) {
        typeText(control<TextBox>(u"groupWords2"_qs), u"鲜花"_qs);
        typeText(control<QLineEdit>(u"patternNames"_qs), pattern);
        click(u"addPattern"_qs);
    }
    QCOMPARE(countLine(), fault);
    // While a fault is shown, neither run button can start a run.
    QVERIFY(!control<QPushButton>(u"mixerToList"_qs)->isEnabled());
    QVERIFY(!control<QPushButton>(u"mixerToFile"_qs)->isEnabled());
}

void TestMixer::runIsOneUndoStepNumberedOn()
{
    typeText(m_window->Memo1, u"手写"_qs);
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs, u"礼盒"_qs});
    QVERIFY(generate());
    // The hand-typed line has no number, yet the run appends after a line break and numbers on
    // from 2: "2. 北京 鲜花", "3. 北京 礼盒".
    QCOMPARE(m_window->Memo1->toPlainText(), u"手写\n"_qs + numbered({u"北京 鲜花"_qs, u"北京 礼盒"_qs}, 2));
    // A single undo step takes back the whole run.
    m_window->Memo1->undoStep();
    QCOMPARE(m_window->Memo1->toPlainText(), u"手写"_qs);
}

void TestMixer::escapeDuringALargeRunRestoresTheList()
{
    m_window->Memo1->setPlainText(u"1. 手写"_qs);
    openMixer();
    // addGroup shows the third group, so three groups of 50 words give 50 × 50 × 50 = 125,000
    // phrases.
    click(u"addGroup"_qs);
    for (int group = 1; group <= 3; ++group)
        control<TextBox>(u"groupWords" + QString::number(group))
            ->setPlainText(wordsNumbered(u"词"_qs + QString::number(group), 50).join(u'\n'));
    QCOMPARE(countLine(), QStringLiteral("将生成 125,000 行"));
    mixer()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mixer()));
    // Waiting for the first progress change makes sure Escape lands while the run is under way and
    // not before it starts.
    QSignalSpy progress(m_window->findChild<QProgressBar *>(u"runProgress"_qs), &QProgressBar::valueChanged);
    click(u"mixerToList"_qs);
    QVERIFY(m_window->isRunning());
    QVERIFY(progress.wait(10'000));
    QVERIFY(m_window->isRunning());
    // Escape goes to the mixer window, which was made active above so that it receives the key.
    QTest::keyClick(mixer(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([this] { return !m_window->isRunning(); }, kRunPatienceMs));
    QCOMPARE(m_window->Memo1->toPlainText(), u"1. 手写"_qs);
    QCOMPARE(control<QLabel>(u"mixerStatus"_qs)->text(), QStringLiteral("已取消，关键词列表已恢复"));
}

void TestMixer::excludeListSaysItsLinesAndDropsThem()
{
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs});
    // Compared after the tidy rules: full width and Latin case do not matter.
    // Read a moment after the last keystroke, or at once for a run clicked sooner.
    typeText(control<QPlainTextEdit>(u"excludeText"_qs), u"北京　鲜花\nABC"_qs);
    QVERIFY(generate());
    QCOMPARE(m_window->Memo1->toPlainText(), numbered({u"上海 鲜花"_qs}));
    // Both exclude lines are counted, ABC included, though only 北京 鲜花 matches once the full-width
    // blank is tidied.
    QCOMPARE(excludeLines()->text(), QStringLiteral("2 行"));
    // An exclude list turns the count into an upper bound: the 2 phrases counted before exclusion.
    QCOMPARE(countLine(), QStringLiteral("最多 2 行"));
}

// Past the threshold the list's question is asked; 取消 leaves the list as it was.
void TestMixer::largeRunAsksFirst()
{
    // A threshold of 3 makes the 2 × 2 = 4 phrases a large run.
    m_window->setLargeRunThreshold(3);
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs, u"礼盒"_qs});
    MessageSeen seen;
    DialogScript script;
    // Escape answers the question, which the test treats as 取消; seen keeps the question's text.
    script.then(DialogScript::pressEscape(&seen));
    click(u"mixerToList"_qs);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QVERIFY2(seen.text.contains(u"4 行"), qPrintable(seen.text));
    QVERIFY(!m_window->isRunning());
    QVERIFY(m_window->Memo1->toPlainText().isEmpty());
}

void TestMixer::excludeFileIsReadInAnyCommonEncoding_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::newRow("UTF-8") << QByteArray("UTF-8");
    QTest::newRow("GBK") << QByteArray("GBK");
}

// Chosen in a file dialog; lines compared as tidied: " 北京  鲜花" and "上海 鲜花速递" go.
void TestMixer::excludeFileIsReadInAnyCommonEncoding()
{
    QFETCH(QByteArray, codec);
    // The same lines with CRLF breaks are written in each encoding, and the test never tells the
    // window which encoding to use.
    QStringEncoder encoder(codec.constData());
    const QString path = m_dir->filePath(u"已有.txt"_qs);
    QVERIFY(writeFile(path, encoder.encode(u" 北京  鲜花\r\n上海 鲜花速递\r\n广州 鲜花\r\n深圳 鲜花礼盒\r\n"
                                           u"杭州 鲜花速递\r\n南京 鲜花店\r\n"_qs)));
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs, u"鲜花速递"_qs});
    chooseExcludeFile(path);
    // The line count is polled because reading finishes only after the dialog has closed.
    QTRY_COMPARE(excludeLines()->text(), QStringLiteral("6 行"));
    QCOMPARE(control<QLabel>(u"excludeFileName"_qs)->text(), u"已有.txt"_qs);
    QVERIFY(generate());
    // Of the 4 phrases, 北京 鲜花 (matching the tidied " 北京  鲜花") and 上海 鲜花速递 are excluded, leaving 2.
    QCOMPARE(m_window->Memo1->toPlainText(), numbered({u"北京 鲜花速递"_qs, u"上海 鲜花"_qs}));
}

// The file is read on a thread of its own: the window says so, and a run clicked meanwhile
// waits for the list instead of going without it.
void TestMixer::largeExcludeFileIsReadBesideTheWindow()
{
    constexpr int kLines = 200'000;
    QByteArray text;
    for (int line = 0; line < kLines; ++line)
        text += "已有" + QByteArray::number(line) + '\n';
    text += QStringLiteral("北京 鲜花\n").toUtf8();
    const QString path = m_dir->filePath(u"账户.txt"_qs);
    QVERIFY(writeFile(path, text));
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs});
    chooseExcludeFile(path);
    // This is checked right after the dialog closes, while the thread is still reading.
    QCOMPARE(excludeLines()->text(), QStringLiteral("正在读取…"));
    click(u"mixerToList"_qs);
    // The run clicked during reading waits for the list, so only 上海 鲜花 arrives.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Memo1->toPlainText(), numbered({u"上海 鲜花"_qs}), kRunPatienceMs);
    QCOMPARE(excludeLines()->text(), QStringLiteral("200,001 行"));
    // A second run appends to the list and numbers on from 2.
    QVERIFY(generate());
    QCOMPARE(m_window->Memo1->toPlainText(), numbered({u"上海 鲜花"_qs, u"上海 鲜花"_qs}));
}

// A damaged workbook is no list: the line count says 未读取 and why; the run clicked meanwhile
// is not made without it.
void TestMixer::unreadableExcludeFileSaysWhyAndStopsTheRun()
{
    const QString path = m_dir->filePath(u"坏.xlsx"_qs);
    // The file's contents are no workbook, so reading it fails.
    QVERIFY(writeFile(path, QByteArray("PK\x03\x04 no workbook")));
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs});
    chooseExcludeFile(path);
    // The run is clicked before the read has failed; it waits for the list and is then not made.
    click(u"mixerToList"_qs);
    QTRY_COMPARE(excludeLines()->text(), QStringLiteral("未读取"));
    QVERIFY(!excludeLines()->toolTip().isEmpty());
    // The tooltip holds the reason, and the status line shows the same text.
    QCOMPARE(control<QLabel>(u"mixerStatus"_qs)->text(), excludeLines()->toolTip());
    QVERIFY(!m_window->isRunning());
    QVERIFY(m_window->Memo1->toPlainText().isEmpty());
}

// 地域 names the ad groups of a bulk sheet, numbered on past the per-unit limit.
void TestMixer::adGroupsAreNamedByAGroupsWord()
{
    ExportProfile profile = m_window->exportProfile();
    profile.format = ExportFormat::CnBulk;
    profile.encoding = TextEncoding::Utf8;
    // One phrase per ad group means every phrase gets its own numbered ad group.
    profile.perAdgroup = 1;
    m_window->setExportProfile(profile);
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs, u"鲜花速递"_qs});
    click(u"addEveryOrder"_qs);
    control<QComboBox>(u"mixerJoin"_qs)->setCurrentText(u"无"_qs);
    control<QComboBox>(u"adgroupBy"_qs)->setCurrentText(u"地域"_qs);
    const QString path = m_dir->filePath(u"b.csv"_qs);
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    click(u"mixerToFile"_qs);
    QVERIFY(QTest::qWaitFor([this] { return !m_window->isRunning(); }, kRunPatienceMs));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    const QList<QStringList> rows = csvRows(path);
    QVERIFY(rows.size() > 1);
    QStringList adGroups;
    // The first CSV row is a header; column 1 of each later row holds the ad group, and value(1)
    // gives an empty string for a shorter row.
    for (const QStringList &row : rows.sliced(1))
        adGroups.append(row.value(1));
    // The phrases in order are 北京鲜花, 北京鲜花速递, 上海鲜花, 上海鲜花速递, then the reverse order. Each takes its
    // region's next number, so the second 北京 phrase of the reverse order is 北京_004.
    QCOMPARE(adGroups, (QStringList{u"北京_001"_qs, u"北京_002"_qs, u"上海_001"_qs, u"上海_002"_qs,
                                    u"北京_003"_qs, u"上海_003"_qs, u"北京_004"_qs, u"上海_004"_qs}));
}

void TestMixer::writeToFileWritesThePhrases()
{
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs});
    const QString path = m_dir->filePath(u"组合.txt"_qs);
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    click(u"mixerToFile"_qs);
    QVERIFY(QTest::qWaitFor([this] { return !m_window->isRunning(); }, kRunPatienceMs));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte order mark is dropped before the lines are compared.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines may end in CRLF or LF, and empty pieces, such as the one after the last break, are
    // dropped.
    const QStringList lines = text.split(QRegularExpression(u"\r?\n"_qs), Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{u"北京 鲜花"_qs, u"上海 鲜花"_qs}));
    // Writing to a file leaves the list untouched.
    QVERIFY(m_window->Memo1->toPlainText().isEmpty());
}

void TestMixer::stateAndSizeSurviveARestart()
{
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs});
    control<QCheckBox>(u"groupOptional1"_qs)->click();
    click(u"addEveryOrder"_qs);
    typeText(control<QPlainTextEdit>(u"without"_qs), u"上海"_qs);
    control<QCheckBox>(u"noRepeat"_qs)->click();
    control<QComboBox>(u"adgroupBy"_qs)->setCurrentText(u"地域"_qs);
    mixer()->resize(1000, 650);
    mixer()->close();
    // The state is read after closing, and it is what the restarted window must reproduce.
    const MixerState before = mixer()->state();
    // addEveryOrder stores both orders of the two groups as patterns.
    QVERIFY(before.patterns == (QList<QStringList>{{u"地域"_qs, u"产品"_qs}, {u"产品"_qs, u"地域"_qs}}));

    // restart replaces the main window; the state and the size must come back equal.
    TForm1 *window = m_window.restart();
    QVERIFY(window->mixer()->state() == before);
    QCOMPARE(window->mixer()->size(), QSize(1000, 650));
    QCOMPARE(control<QLabel>(u"mixerCount"_qs)->text(), QStringLiteral("最多 5 行"));
}

void TestMixer::projectKeepsTheState()
{
    // Starting a new project first means the pattern edit below marks it unsaved.
    m_window->projects()->newProject();
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs});
    typeGroup(2, u"产品"_qs, {u"鲜花"_qs});
    typeText(control<QLineEdit>(u"patternNames"_qs), u"产品 地域"_qs);
    click(u"addPattern"_qs);
    QVERIFY(m_window->projects()->hasUnsavedChanges());
    const QString path = m_dir->filePath(u"客户A.tvq"_qs);
    {
        DialogScript script;
        script.then(DialogScript::saveAs(path));
        QVERIFY(m_window->projects()->saveAs());
        QVERIFY2(script.playedOut(), qPrintable(script.report()));
    }
    const ProjectReading read = readProject(path);
    QCOMPARE(read.fault, ProjectFault::None);
    const QJsonObject kept = read.project->mixer;
    // The project stores each pattern as an array of group names and each group as an object
    // holding its name.
    QVERIFY(kept.value(u"pattern").toArray() == (QJsonArray{QJsonArray{u"产品"_qs, u"地域"_qs}}));
    QCOMPARE(kept.value(u"group").toArray().at(0).toObject().value(u"name").toString(), u"地域"_qs);

    // A new project resets the mixer to its defaults: the default group name and no patterns.
    m_window->projects()->newProject();
    QCOMPARE(control<QLineEdit>(u"groupName1"_qs)->text(), QStringLiteral("第1组"));
    QCOMPARE(control<QListWidget>(u"patterns"_qs)->count(), 0);
    m_window->projects()->open(path);
    // The test waits for the open to finish before reading the controls.
    QVERIFY(QTest::qWaitFor([this] { return !m_window->isRunning(); }, kRunPatienceMs));
    QCOMPARE(control<QLineEdit>(u"groupName1"_qs)->text(), u"地域"_qs);
    // The pattern list shows group names joined by " + ".
    QCOMPARE(control<QListWidget>(u"patterns"_qs)->item(0)->text(), u"产品 + 地域"_qs);
    // One region by one product gives one phrase, and with no filter the count reads 将生成.
    QCOMPARE(countLine(), QStringLiteral("将生成 1 行"));
    QVERIFY(!m_window->projects()->hasUnsavedChanges());
}

// Typing is told to the project at once (its mark of unsaved changes), its state only a
// moment later; a save at once takes the last keystroke all the same.
void TestMixer::projectSavedAtOnceHoldsTheLastKeystroke()
{
    m_window->projects()->newProject();
    const QString path = m_dir->filePath(u"客户B.tvq"_qs);
    {
        DialogScript script;
        script.then(DialogScript::saveAs(path));
        QVERIFY(m_window->projects()->saveAs());
        QVERIFY2(script.playedOut(), qPrintable(script.report()));
    }
    openMixer();
    // The spy stays at 0, showing the save comes before stateChanged has fired.
    QSignalSpy told(mixer(), &MixerWindow::stateChanged);
    auto *words = control<TextBox>(u"groupWords1"_qs);
    words->setFocus();
    typeText(words, u"北"_qs);
    // The first keystroke marks the project unsaved at once.
    QVERIFY(m_window->projects()->hasUnsavedChanges());
    typeText(words, u"京\n上海"_qs);
    QCOMPARE(told.count(), 0);
    QVERIFY(m_window->projects()->save());
    const ProjectReading read = readProject(path);
    QCOMPARE(read.fault, ProjectFault::None);
    // The saved words hold the last keystroke even though stateChanged was never emitted.
    QCOMPARE(mixerFromJson(read.project->mixer).groups.value(0).words, u"北京\n上海"_qs);
    QVERIFY(!m_window->projects()->hasUnsavedChanges());
}

void TestMixer::lastKeystrokeSurvivesTheProgramsEnd()
{
    openMixer();
    typeGroup(1, u"地域"_qs, {u"北京"_qs, u"上海"_qs});
    // The restart comes right after typing, with no pause for the delayed state update.
    TForm1 *window = m_window.restart();
    const MixerState restored = window->mixer()->state();
    QCOMPARE(restored.groups.value(0).name, u"地域"_qs);
    QCOMPARE(restored.groups.value(0).words, u"北京\n上海"_qs);
}

// QTEST_MAIN builds an application object, which these widget tests need.
QTEST_MAIN(TestMixer)
#include "tst_Mixer.moc"

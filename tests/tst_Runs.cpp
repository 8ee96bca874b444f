/*
 * Drives the main window through long scheme runs with mouse clicks, keystrokes and scripted
 * answers to dialogs, then checks the list box, the keyword box and the progress bar. startLongRun
 * starts scheme four on 40 keywords, and cancelRun stops a run by Esc or by the cancel button.
 * Each test waits for the window's runEnded signal before reading the results. A run past a
 * lowered large-run threshold asks first, and answering Save leads to a file dialog; DialogScript
 * plays out those answers in order. Streamed files are compared byte for byte with an export of
 * the same phrases. WindowFixture opens the window in init and closes it in cleanup.
 */
#include "CodeSet.h"
#include "DialogScript.h"
#include "DiskFaults.h"
#include "Files.h"
#include "PhraseOracle.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "core/LineList.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace testsupport;

namespace {

// Long enough for a run to end well within it on a busy machine.
constexpr int kRunPatienceMs = 60000;

// 45 keywords of 100,000 characters: a box too large to read in one go.
QStringList longKeywords()
{
    QStringList keywords;
    for (int i = 0; i < 45; ++i)
        keywords.append(QString(100'000, QChar(u'a' + i % 26)) + QString::number(i));
    return keywords;
}

} // namespace

// Scheme runs that take a while: progress, cancelling, the question before a large run,
// streaming straight to a file, and the list's undo after a run.
class TestRuns : public QObject
{
    Q_OBJECT

public:
    // QTest calls initMain before it creates the application object, so process-wide setup goes
    // here and application setup waits for initTestCase.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup() { m_window.close(); }

    void cancelRestoresTheListExactly_data();
    void cancelRestoresTheListExactly();
    void progressReachesTheTotal();
    void nothingElseChangesTheListDuringARun();
    void undoTakesBackTypingAfterARun_data();
    void undoTakesBackTypingAfterARun();
    void largeRunAsksFirst_data();
    void largeRunAsksFirst();
    void largeRunStreamedToAFileEqualsItsExport();
    void streamedKeywordOutsideTheCodeSetOffersUtf8();
    void failedStreamReportsTheReasonAndKeepsTheOldFile();
    void longKeywordBoxIsReadInPiecesAndHeldStill();
    void readingLongKeywordsCanBeInterrupted_data();
    void readingLongKeywordsCanBeInterrupted();

private:
    // Looked up by object name on each call, so it needs the window to be open.
    QProgressBar *progressBar() const { return m_window->findChild<QProgressBar *>("runProgress"); }
    bool startLongRun();
    bool cancelRun(bool withEscape);

    WindowFixture m_window;
};

// Esc, which cancels a run, is the window's shortcut: the window must be the active one.
void TestRuns::init()
{
    QVERIFY(m_window.open());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Starts scheme four on 40 keywords (91,390 lines); true once its first chunk is in and
// the run still goes on.
bool TestRuns::startLongRun()
{
    QSignalSpy progress(progressBar(), &QProgressBar::valueChanged);
    m_window.enterKeywords("主", numberedKeywords("词", 40));
    QTest::mouseClick(m_window->bsSkinButton4, Qt::LeftButton);
    // isRunning is checked both before and after the first progress change, so a run that finishes
    // within its first chunk does not count as long.
    return m_window->isRunning() && progress.wait(10000) && m_window->isRunning();
}

// Cancels the run under way, by Esc or the cancel button; true once it has ended.
bool TestRuns::cancelRun(bool withEscape)
{
    if (withEscape) {
        // Focus goes into the window first, so the key event reaches the window whose shortcut
        // handles Esc.
        m_window->Memo2->setFocus();
        QTest::keyClick(m_window->Memo2, Qt::Key_Escape);
    } else {
        QTest::mouseClick(m_window->findChild<QPushButton *>("cancelRun"), Qt::LeftButton);
    }
    // The run may take a moment to stop, so this polls isRunning for up to kRunPatienceMs.
    return QTest::qWaitFor([this] { return !m_window->isRunning(); }, kRunPatienceMs);
}

void TestRuns::cancelRestoresTheListExactly_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("escape");
    QTest::newRow("empty list, Esc") << "" << true;
    QTest::newRow("typed line, cancel button") << "手写" << false;
    QTest::newRow("typed line and break, Esc") << "手写\n" << true;
    QTest::newRow("numbered lines, cancel button") << "1. a x\n2. a y" << false;
}

void TestRuns::cancelRestoresTheListExactly()
{
    QFETCH(QString, list);
    QFETCH(bool, escape);
    typeText(m_window->Memo1, list);
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QVERIFY(startLongRun());
    // Shows the run had already put lines into the list before the cancel, so restoring the exact
    // text below is a real check.
    QVERIFY(m_window->listLineCount() > tarvique::linesOf(list).size());
    QVERIFY(cancelRun(escape));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_window->Memo1->toPlainText(), list);

    // Numbering goes on from the list as it is again.
    m_window->Memo2->setPlainText("x");
    // Scheme one on the single keyword x gives exactly one phrase. appendedOneByOne models adding
    // that phrase to the restored text.
    QVERIFY(m_window.clickButtons("1"));
    QCOMPARE(m_window->Memo1->toPlainText(), appendedOneByOne(list, {"主 x"}));
}

void TestRuns::progressReachesTheTotal()
{
    QSignalSpy progress(progressBar(), &QProgressBar::valueChanged);
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QVERIFY(startLongRun());
    QVERIFY(progressBar()->isVisible());
    QVERIFY(ended.wait(kRunPatienceMs));
    // At least three value changes show the run reported its progress in steps and not all at
    // once.
    QVERIFY(progress.size() >= 3);
    QCOMPARE(progress.last().constFirst().toInt(), progressBar()->maximum());
    QVERIFY(!progressBar()->isVisible());
    // Scheme four on 40 keywords gives C(40,4) = 40·39·38·37 / 24 = 91,390 lines.
    QCOMPARE(m_window->listLineCount(), 91390);
}

void TestRuns::nothingElseChangesTheListDuringARun()
{
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QVERIFY(startLongRun());
    // Every scheme button and export is disabled mid-run. Clicking them anyway must change
    // nothing, which the final line count and the first and last lines confirm.
    const QList<QPushButton *> commands{m_window->bsSkinButton1, m_window->bsSkinButton2,
                                        m_window->bsSkinButton3, m_window->bsSkinButton4,
                                        m_window->bsSkinButton5, m_window->btnExport};
    for (QPushButton *command : commands) {
        QVERIFY(!command->isEnabled());
        QTest::mouseClick(command, Qt::LeftButton);
    }
    m_window->Memo1->setFocus();
    // The typing and Backspace in the list must not reach it: the first and last lines checked
    // below are exactly the run's own.
    typeText(m_window->Memo1, "插入");
    QTest::keyClick(m_window->Memo1, Qt::Key_Backspace);
    typeText(m_window->Memo2, "\n新词"); // the secondary keywords stay editable
    QVERIFY(ended.wait(kRunPatienceMs));
    for (QPushButton *command : commands)
        QVERIFY(command->isEnabled());
    QVERIFY(!m_window->Memo1->isReadOnly());
    const QTextDocument *list = m_window->Memo1->document();
    QCOMPARE(m_window->listLineCount(), 91390);
    QCOMPARE(list->firstBlock().text(), QString("1. 主 词0 词1 词2 词3"));
    // Lines come in combination order, so the first line uses keywords 0–3 and the last uses
    // 36–39.
    QCOMPARE(list->lastBlock().text(), QString("91390. 主 词36 词37 词38 词39"));
}

void TestRuns::undoTakesBackTypingAfterARun_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("after a finished run") << false;
    QTest::newRow("after a cancelled run") << true;
}

void TestRuns::undoTakesBackTypingAfterARun()
{
    QFETCH(bool, cancelled);
    typeText(m_window->Memo1, "手写\n");
    if (cancelled) {
        QVERIFY(startLongRun());
        QVERIFY(cancelRun(false));
    } else {
        m_window.enterKeywords("a", {"x", "y"});
        QVERIFY(m_window.clickButtons("1"));
    }
    const QString afterRun = m_window->Memo1->toPlainText();
    QCOMPARE(afterRun, cancelled ? QString("手写\n") : QString("手写\n2. a x\n3. a y"));

    m_window->Memo1->setFocus();
    m_window->Memo1->moveCursor(QTextCursor::End);
    typeText(m_window->Memo1, "新词");
    QCOMPARE(m_window->Memo1->toPlainText(), afterRun + "新词");
    // Ctrl+Z undoes only the typing done after the run, and Ctrl+Shift+Z redoes it, so the run
    // must leave the undo history usable.
    QTest::keyClick(m_window->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->Memo1->toPlainText(), afterRun);
    QTest::keyClick(m_window->Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_window->Memo1->toPlainText(), afterRun + "新词");
}

void TestRuns::largeRunAsksFirst_data()
{
    QTest::addColumn<int>("keywordCount");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("added");
    // Scheme two on 5 keywords makes 10 lines, on 6 keywords 15; the threshold is 10.
    QTest::newRow("at the threshold, no question") << 5 << "" << true;
    QTest::newRow("above it, cancel") << 6 << "cancel" << false;
    QTest::newRow("above it, Esc") << 6 << "escape" << false;
    QTest::newRow("above it, into the list anyway") << 6 << "ok" << true;
}

void TestRuns::largeRunAsksFirst()
{
    QFETCH(int, keywordCount);
    QFETCH(QString, answer);
    QFETCH(bool, added);
    const bool asked = !answer.isEmpty();
    // With a threshold of 10 lines, scheme two on 6 keywords (15 lines) asks first, while 5
    // keywords (10 lines) do not.
    m_window->setLargeRunThreshold(10);
    typeText(m_window->Memo1, "old");
    typeText(m_window->Edit1, "a");
    const QStringList keywords = numberedKeywords("k", keywordCount);
    typeText(m_window->Memo2, keywords.join(u'\n'));
    MessageSeen question;
    DialogScript script;
    // Only rows with an answer script a reply to the question; the at-threshold row expects no
    // dialog.
    if (asked)
        script.then(DialogScript::answerNamed(answer, &question));
    QVERIFY(m_window.clickButtons("2"));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    if (asked) {
        // The question names the line count, 15, and offers Save as its default button.
        QVERIFY2(question.text.contains("15"), qPrintable(question.text));
        QVERIFY(question.buttons.testFlag(QMessageBox::Save));
        QCOMPARE(question.defaultButton, QMessageBox::Save);
    }
    QCOMPARE(m_window->Memo1->toPlainText(),
             added ? appendedOneByOne("old", bruteForcePhrases("a", keywords, 2)) : QString("old"));
}

void TestRuns::largeRunStreamedToAFileEqualsItsExport()
{
    // The test is skipped when the GBK locale cannot be switched to.
    CodeSet gbk("zh_CN.GBK");
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    QTemporaryDir dir;
    const QString streamed = dir.filePath("streamed.txt");
    const QString exported = dir.filePath("exported.txt");
    QVERIFY(writeFile(streamed, "old file"));
    typeText(m_window->Edit1, "手机");
    // The line holding one space is skipped, which leaves six keywords. Scheme three gives C(6,3)
    // = 20 lines, matching the 20 CRLF line ends checked below.
    typeText(m_window->Memo2, "价格\n \n品牌\n评测\n型号\n报价\n参数");
    typeText(m_window->Memo1, "1. kept");

    // 10 lines is below the 20 this run makes, so clicking 3 asks first.
    m_window->setLargeRunThreshold(10);
    {
        // Gone before the export's script comes: each would take the other's dialogs.
        DialogScript stream;
        // Save at the question, the path at the save dialog, and then OK at the closing message.
        stream.then(DialogScript::press(QMessageBox::Save))
            .then(DialogScript::saveAs(streamed))
            .then(DialogScript::press(QMessageBox::Ok));
        QVERIFY(m_window.clickButtons("3"));
        QVERIFY2(stream.playedOut(), qPrintable(stream.report()));
    }
    // Streaming to a file leaves the list as it was.
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. kept"));

    // Raised to 1,000 so the same run goes into the list without asking. C clears the list first,
    // so the export holds only these 20 lines.
    m_window->setLargeRunThreshold(1000);
    QVERIFY(m_window.clickButtons("C3"));
    DialogScript exportScript;
    exportScript.then(DialogScript::saveAs(exported));
    QVERIFY(m_window.exportWith(exportScript));
    // Byte-for-byte equality shows the stream uses the same encoding and line ends as the export.
    QCOMPARE(readFile(streamed), readFile(exported));
    QCOMPARE(readFile(streamed).count("\r\n"), 20);
    QVERIFY(readFile(streamed).startsWith("\xca\xd6\xbb\xfa \xbc\xdb\xb8\xf1 "));
    // No file other than the two targets is left in the directory.
    QCOMPARE(entriesOf(dir.path()), (QStringList{"exported.txt", "streamed.txt"}));
}

void TestRuns::streamedKeywordOutsideTheCodeSetOffersUtf8()
{
    CodeSet gbk("zh_CN.GBK");
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath("streamed.txt");
    typeText(m_window->Edit1, "手机");
    typeText(m_window->Memo2, QString::fromUtf8("价格\n\u0E01\u0E02\n品牌"));
    // With a threshold of 1, the three lines that scheme two makes from three keywords ask first.
    m_window->setLargeRunThreshold(1);

    MessageSeen offer;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Save))
        .then(DialogScript::saveAs(path))
        .then(DialogScript::press(QMessageBox::Yes, &offer));
    QVERIFY(m_window.clickButtons("2"));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QVERIFY2(offer.text.contains(QString::fromUtf8("副关键词“\u0E01\u0E02”")), qPrintable(offer.text));
    // Three keywords taken two at a time give three lines, each ended by CRLF.
    QCOMPARE(readFile(path), QString::fromUtf8("手机 价格 \u0E01\u0E02\r\n手机 价格 品牌\r\n"
                                               "手机 \u0E01\u0E02 品牌\r\n")
                                 .toUtf8());
}

// The file grows past what the process may write: the system takes part of a write, then
// refuses the rest, as a disk does when it fills up.
void TestRuns::failedStreamReportsTheReasonAndKeepsTheOldFile()
{
    // This test needs a UTF-8 locale and fails rather than skips when it is missing.
    CodeSet utf8("C.UTF-8");
    QVERIFY(utf8.switched());
    QTemporaryDir dir;
    const QString path = dir.filePath("streamed.txt");
    QVERIFY(writeFile(path, "old file"));
    typeText(m_window->Memo1, "1. kept");
    m_window.enterKeywords("手机", numberedKeywords("价格", 20)); // 1,140 lines, 36 kB
    m_window->setLargeRunThreshold(10);

    MessageSeen failure;
    DialogScript script;
    // Four dialogs answered in order; the last one is the failure report, recorded in failure.
    script.then(DialogScript::press(QMessageBox::Save))
        .then(DialogScript::saveAs(path))
        .then(DialogScript::press(QMessageBox::Ok))
        .then(DialogScript::press(QMessageBox::Ok, &failure));
    {
        // 4,096 bytes is far below the roughly 36 kB the run would write, so the write runs out of
        // room partway through.
        FileSizeLimit limit(4096);
        QVERIFY(limit.applied());
        QVERIFY(m_window.clickButtons("3"));
    }
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(failure.icon, QMessageBox::Warning);
    QVERIFY2(failure.text.contains(path), qPrintable(failure.text));
    // The path appears in the message, and the text after its first line break carries the
    // system's reason.
    QVERIFY2(failure.text.section(u'\n', 1).contains("File too large"), qPrintable(failure.text));
    // The old content survives, and no partial or temporary file remains beside it.
    QCOMPARE(readFile(path), QByteArray("old file"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"streamed.txt"});
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. kept"));
}

// The run's first steps read the keywords; the box holds still meanwhile, and the run
// proper follows with one end for both.
void TestRuns::longKeywordBoxIsReadInPiecesAndHeldStill()
{
    const QStringList keywords = longKeywords();
    m_window.enterKeywords("主", keywords);
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QTest::mouseClick(m_window->bsSkinButton1, Qt::LeftButton);
    QVERIFY(m_window->isRunning());
    // The list stays empty until reading is done, since the phrases only come from the run proper.
    QVERIFY(m_window->Memo2->isReadOnly());
    QVERIFY(!m_window->tidyKeywords->isEnabled());
    QVERIFY(m_window->Memo1->toPlainText().isEmpty());

    QVERIFY(ended.wait(kRunPatienceMs));
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_window->Memo2->isReadOnly());
    QVERIFY(m_window->tidyKeywords->isEnabled());
    QStringList phrases;
    for (const QString &keyword : keywords)
        phrases.append("主 " + keyword);
    // Scheme one pairs the main keyword with each long keyword in turn, numbered from 1.
    QCOMPARE(m_window->Memo1->toPlainText(), appendedOneByOne("", phrases));
}

void TestRuns::readingLongKeywordsCanBeInterrupted_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancelled with Esc") << true;
    QTest::newRow("the box changed under it") << false;
}

// Stopped while the keywords are read, nothing reaches the list and the box is free again.
void TestRuns::readingLongKeywordsCanBeInterrupted()
{
    QFETCH(bool, escape);
    m_window.enterKeywords("主", longKeywords());
    typeText(m_window->Memo1, "old");
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QSignalSpy progress(progressBar(), &QProgressBar::valueChanged);
    QTest::mouseClick(m_window->bsSkinButton1, Qt::LeftButton);
    // Waiting for the first progress change makes sure the interruption happens after the run has
    // started reading.
    QVERIFY(progress.wait(10000));
    QVERIFY(m_window->isRunning());
    if (escape)
        QVERIFY(cancelRun(true));
    else
        m_window->Memo2->setPlainText("x");
    // The run may have ended already by the time control returns here, so the count is checked
    // before waiting.
    QVERIFY(ended.size() == 1 || ended.wait(kRunPatienceMs));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_window->Memo1->toPlainText(), QString("old"));
    QVERIFY(!m_window->Memo2->isReadOnly());
    // Changing the box while it is being read ends the run with a status-bar message, not a
    // cancel.
    if (!escape)
        QVERIFY2(m_window->sbar->currentMessage().contains("副关键词在读取时被修改"),
                 qPrintable(m_window->sbar->currentMessage()));
}

QTEST_MAIN(TestRuns)
#include "tst_Runs.moc"

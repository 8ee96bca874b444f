/*
 * Checks the text boxes' undo history as the user meets it through Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z
 * and the context menu. perform turns a command's name into the clicks, calls, clipboard text and
 * scripted dialog answers that carry it out, and waits through any run with waitForRun. boxOf
 * names the box the command changes. Each test fills the boxes, performs a command, then steps
 * back and forth, checking the text, the list's line count, the status-bar label, the cursor, the
 * scroll position and the font. Runs over 633 keywords are used where a command must still be
 * running when a key or click arrives.
 */
#include "BoxHistory.h"
#include "DialogScript.h"
#include "Files.h"
#include "Menus.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

// Upper bound, in milliseconds, on how long a run may take to emit runEnded.
constexpr int kRunPatienceMs = 60000;

enum class Key { Undo, RedoY, RedoShiftZ };

void press(TextBox *box, Key key)
{
    // The box gets focus before each chord, so the chord reaches this box as a user's typing
    // would.
    box->setFocus();
    switch (key) {
    case Key::Undo:
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        break;
    case Key::RedoY:
        QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
        break;
    case Key::RedoShiftZ:
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    }
}

// Builds prefix1 to prefixN, e.g. lines("词", 2) gives {"词1", "词2"}; a count below 1 gives an empty
// list.
QStringList lines(const QString &prefix, int count)
{
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words.append(prefix + QString::number(i));
    return words;
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup() { m_window.close(); }

    void everyCommandIsOneStepBothWays_data();
    void everyCommandIsOneStepBothWays();
    void typingBeforeACommandIsUndoneAfterIt_data();
    void typingBeforeACommandIsUndoneAfterIt();
    void aNewChangeAfterUndoEndsRedo();
    void cancelledRunLeavesNoStep_data();
    void cancelledRunLeavesNoStep();
    void menuUndoTakesBackClear();
    void nothingIsUndoneWhileARunHoldsTheList();
    void theBoxKeepsItsFontAndPlaceAcrossSteps();

private:
    // Does what the row names; false when the command did not finish.
    bool perform(const QString &command);
    bool waitForRun(const std::function<void()> &start);
    TextBox *boxOf(const QString &command) const;

    WindowFixture m_window;
    QTemporaryDir m_files;
};

void TestUndo::init()
{
    QVERIFY(m_window.open());
}

TextBox *TestUndo::boxOf(const QString &command) const
{
    // Tidying, importing and pasting a table change the keywords box; every other command changes
    // the list.
    const bool keywords = command == "整理" || command == "导入" || command == "粘贴表格";
    return keywords ? m_window->Memo2 : m_window->Memo1;
}

bool TestUndo::waitForRun(const std::function<void()> &start)
{
    // The spy is made before start, so a runEnded emitted inside start is still counted. The run
    // counts as over if the signal came, if no run is going, or if the signal arrives within the
    // patience limit.
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    start();
    return ended.size() > 0 || !m_window->isRunning() || ended.wait(kRunPatienceMs);
}

bool TestUndo::perform(const QString &command)
{
    // The row's command name picks the action; an unknown name returns false, so the calling
    // QVERIFY fails.
    if (command == "清除")
        return m_window.clickButtons("C");
    // mid(2) drops the two-character prefix, so "方案2" clicks button 2.
    if (command.startsWith("方案"))
        return m_window.clickButtons(command.mid(2));
    if (command == "列表去重")
        return waitForRun([this] { m_window->dedupList(); });
    if (command == "整理") {
        // The row's result is read straight after the click, so tidying is expected to finish
        // within it.
        QTest::mouseClick(m_window->tidyKeywords, Qt::LeftButton);
        return true;
    }
    if (command == "导入") {
        const QString path = m_files.filePath("kw.txt");
        writeFile(path, "新词1\n新词2\n");
        DialogScript script;
        script.then(DialogScript::press(QMessageBox::Yes)); // 追加
        const bool ended = waitForRun([&] { m_window->importFiles({path}); });
        // Both the run's end and the one scripted answer are required; playedOut is false if the
        // question never came.
        return ended && script.playedOut();
    }
    if (command == "粘贴表格") {
        QApplication::clipboard()->setText("甲\t1\n乙\t2\n");
        DialogScript script;
        script.then(DialogScript::press(QMessageBox::Yes)); // 只取第 1 列
        // The cursor goes to the end so the pasted rows follow the old keywords, as in the row
        // where "旧词\n" becomes "旧词\n甲\n乙\n".
        m_window->Memo2->moveCursor(QTextCursor::End);
        m_window->Memo2->setFocus();
        QTest::keyClick(m_window->Memo2, Qt::Key_V, Qt::ControlModifier);
        return script.playedOut();
    }
    return false;
}

void TestUndo::everyCommandIsOneStepBothWays_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("list");     // Memo1 before
    QTest::addColumn<QString>("keywords"); // Memo2 before
    QTest::addColumn<QString>("after");    // the changed box after
    QTest::addColumn<int>("linesAfter");   // the list's line count after

    // The third line repeats the first, which gives dedup a line to drop.
    const QString list = "1. a x\n2. a y\n3. a x";
    QTest::newRow("清除") << "清除" << list << "x\ny"
                          << "" << 0;
    QTest::newRow("方案二 into an empty list") << "方案2"
                                               << ""
                                               << "x\ny\nz"
                                               << "1. a x y\n2. a x z\n3. a y z" << 3;
    QTest::newRow("方案一 onto a list") << "方案1" << list << "x\ny" << list + "\n4. a x\n5. a y" << 5;
    QTest::newRow("方案一 onto a list ending in a break") << "方案1"
                                                          << "手写\n"
                                                          << "x"
                                                          << "手写\n2. a x" << 2;
    QTest::newRow("列表去重") << "列表去重" << list << "x"
                              << "1. a x\n2. a y" << 2;
    // Tidying is expected to trim blanks, turn full-width letters into plain ones and drop the
    // repeat, while the list's three lines stay as they are.
    QTest::newRow("整理") << "整理" << list << " 北京\nＡＢ\n北京"
                          << "北京\nAB" << 3;
    QTest::newRow("导入") << "导入" << list << "旧词"
                          << "旧词\n新词1\n新词2" << 3;
    QTest::newRow("粘贴表格") << "粘贴表格" << list << "旧词\n"
                              << "旧词\n甲\n乙\n"
                              << 3;
}

// Each command is one step: undo gives the box back exactly as it was, both redo keys do
// it again, and the list's count of lines follows.
void TestUndo::everyCommandIsOneStepBothWays()
{
    QFETCH(QString, command);
    QFETCH(QString, list);
    QFETCH(QString, keywords);
    QFETCH(QString, after);
    QFETCH(int, linesAfter);

    m_window->Edit1->setText("a");
    m_window->Memo2->setPlainText(keywords);
    m_window->Memo1->setPlainText(list);
    // Imports are left untidied, so the imported words appear exactly as the file holds them.
    m_window->setTidiesImports(false);
    TextBox *box = boxOf(command);
    // before is taken after all setup, so undo must return to this filled state, not to an empty
    // box.
    const QString before = box->toPlainText();
    const qint64 linesBefore = m_window->listLineCount();

    QVERIFY(perform(command));
    QCOMPARE(box->toPlainText(), after);
    QCOMPARE(m_window->listLineCount(), qint64(linesAfter));

    press(box, Key::Undo);
    QCOMPARE(box->toPlainText(), before);
    QCOMPARE(m_window->listLineCount(), linesBefore);
    auto *count = m_window->findChild<QLabel *>("lineCount");
    QCOMPARE(count->text(), QString("共 %1 行").arg(linesBefore));
    press(box, Key::Undo); // nothing before it: the text stays
    QCOMPARE(box->toPlainText(), before);

    press(box, Key::RedoY);
    QCOMPARE(box->toPlainText(), after);
    QCOMPARE(m_window->listLineCount(), qint64(linesAfter));
    QCOMPARE(count->text(), QString("共 %1 行").arg(linesAfter));
    press(box, Key::RedoY); // nothing after it
    QCOMPARE(box->toPlainText(), after);
    press(box, Key::Undo);
    // Undo followed by the other redo chord checks that Ctrl+Shift+Z redoes the same step.
    press(box, Key::RedoShiftZ);
    QCOMPARE(box->toPlainText(), after);
}

void TestUndo::typingBeforeACommandIsUndoneAfterIt_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("清除") << "清除";
    QTest::newRow("方案一 onto the typed list") << "方案1";
    QTest::newRow("列表去重") << "列表去重";
}

// The typed lines, then the command: undo takes back the command, then the typing.
void TestUndo::typingBeforeACommandIsUndoneAfterIt()
{
    QFETCH(QString, command);
    m_window.enterKeywords("a", {"x"});
    typeText(m_window->Memo1, "手写\n手写");
    QCOMPARE(m_window->Memo1->toPlainText(), QString("手写\n手写"));
    QVERIFY(perform(command));
    QVERIFY(m_window->Memo1->toPlainText() != "手写\n手写");
    press(m_window->Memo1, Key::Undo);
    QCOMPARE(m_window->Memo1->toPlainText(), QString("手写\n手写"));
    // Typing may take more than one undo step, so undo repeats until the box is empty, bounded at
    // ten presses; the check below fails if ten were not enough.
    for (int i = 0; i < 10 && !m_window->Memo1->toPlainText().isEmpty(); ++i)
        press(m_window->Memo1, Key::Undo);
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
    // And forward again, through the typing to the command.
    for (int i = 0; i < 10 && m_window->Memo1->toPlainText() != "手写\n手写"; ++i)
        press(m_window->Memo1, Key::RedoY);
    QCOMPARE(m_window->Memo1->toPlainText(), QString("手写\n手写"));
    // One more redo past the typing brings the command's result back.
    press(m_window->Memo1, Key::RedoY);
    QVERIFY(m_window->Memo1->toPlainText() != "手写\n手写");
}

void TestUndo::aNewChangeAfterUndoEndsRedo()
{
    m_window->Memo1->setPlainText("1. a x");
    QVERIFY(perform("清除"));
    press(m_window->Memo1, Key::Undo);
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. a x"));
    m_window->Memo1->moveCursor(QTextCursor::End);
    // Typing after undo is a new change, so the cleared state can no longer be redone.
    typeText(m_window->Memo1, "y");
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. a xy"));
    QVERIFY(!m_window->Memo1->history().canRedo());
    press(m_window->Memo1, Key::RedoY);
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. a xy"));
    press(m_window->Memo1, Key::Undo);
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. a x"));
}

void TestUndo::cancelledRunLeavesNoStep_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("into an empty list") << "";
    QTest::newRow("onto a typed list") << "手写";
}

// 200,028 lines take many pieces: cancelled after the first, the list is as it was, with
// nothing to redo, and undo reaches the typing before the run.
void TestUndo::cancelledRunLeavesNoStep()
{
    QFETCH(QString, list);
    // Typing gives the list an undo step only when the text is not empty, which is what the
    // canUndo check below relies on.
    typeText(m_window->Memo1, list);
    m_window.enterKeywords("主", lines("词", 633));
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    m_window->bsSkinButton2->click();
    QVERIFY(m_window->isRunning());
    // Waits up to ten seconds for the first lines to land, then requires the run to be still
    // going, so the cancel falls in the middle of the run.
    QVERIFY(QTest::qWaitFor([&] { return m_window->listLineCount() > 2 || !m_window->isRunning(); }, 10000));
    QVERIFY(m_window->isRunning());
    QTest::mouseClick(m_window->findChild<QPushButton *>("cancelRun"), Qt::LeftButton);
    QVERIFY(ended.size() == 1 || ended.wait(kRunPatienceMs));
    // Cancel must restore the list exactly and leave no redo step behind for the partial run.
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    QVERIFY(!m_window->Memo1->history().canRedo());
    QCOMPARE(m_window->Memo1->history().canUndo(), !list.isEmpty());
    for (int i = 0; i < 10 && !m_window->Memo1->toPlainText().isEmpty(); ++i)
        press(m_window->Memo1, Key::Undo);
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
    // For an empty list this loop does nothing, because the text already equals it.
    for (int i = 0; i < 10 && m_window->Memo1->toPlainText() != list; ++i)
        press(m_window->Memo1, Key::RedoY);
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    QVERIFY(!m_window->Memo1->history().canRedo());
}

void TestUndo::menuUndoTakesBackClear()
{
    m_window->Memo1->setPlainText("1. a x\n2. a y");
    QVERIFY(perform("清除"));
    QStringList offered;
    // The menu opens at (20, 20) in the viewport; offered holds its enabled items as they were
    // before undo is triggered.
    QVERIFY(withContextMenu(m_window->Memo1->viewport(), {20, 20}, [&](QMenu *menu) {
        offered = enabledItems(menu);
        menuAction(menu, "撤销")->trigger();
    }));
    QVERIFY(offered.contains("撤销"));
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. a x\n2. a y"));
    // After the single undo nothing is left to take back, so the item must now be disabled.
    QVERIFY(withContextMenu(m_window->Memo1->viewport(), {20, 20},
                            [&](QMenu *menu) { offered = enabledItems(menu); }));
    QVERIFY(!offered.contains("撤销"));
}

void TestUndo::nothingIsUndoneWhileARunHoldsTheList()
{
    m_window->Memo1->setPlainText("1. a x");
    QVERIFY(perform("清除"));
    m_window.enterKeywords("主", lines("词", 633));
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    m_window->bsSkinButton2->click();
    QVERIFY(m_window->isRunning());
    // Undo while the run holds the list must neither stop the run nor change the list.
    press(m_window->Memo1, Key::Undo);
    QVERIFY(m_window->isRunning());
    QVERIFY(ended.wait(kRunPatienceMs));
    // Scheme two on 633 keywords makes one line per pair: 633 × 632 / 2 = 200,028.
    QCOMPARE(m_window->listLineCount(), qint64(633 * 632 / 2));
    // The whole run undoes as one step, back to the cleared, empty list; the next undo brings back
    // the text that was cleared.
    press(m_window->Memo1, Key::Undo);
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
    press(m_window->Memo1, Key::Undo);
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. a x"));
}

// A document shown by undo looks as the box's own did, and the cursor and the scrolled
// place come back with it.
void TestUndo::theBoxKeepsItsFontAndPlaceAcrossSteps()
{
    TextBox *list = m_window->Memo1;
    list->setPlainText(lines("行", 500).join(u'\n'));
    QTextCursor cursor = list->textCursor();
    // The selection runs from anchor 40 to position 45, so undo must restore both ends, not only
    // the cursor position.
    cursor.setPosition(40);
    cursor.setPosition(45, QTextCursor::KeepAnchor);
    list->setTextCursor(cursor);
    // The scroll value must survive both the clear and the undo.
    list->verticalScrollBar()->setValue(300);
    const QFont font = list->document()->defaultFont();
    QVERIFY(perform("清除"));
    QCOMPARE(list->document()->defaultFont(), font);
    press(list, Key::Undo);
    QCOMPARE(list->textCursor().anchor(), 40);
    QCOMPARE(list->textCursor().position(), 45);
    QCOMPARE(list->verticalScrollBar()->value(), 300);
    QCOMPARE(list->lineWrapMode(), QPlainTextEdit::NoWrap);
}

QTEST_MAIN(TestUndo)
#include "tst_Undo.moc"

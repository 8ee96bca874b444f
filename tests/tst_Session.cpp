/*
 * Tests that the main window keeps its three boxes in session files and brings them back on the
 * next start. A WindowFixture's restart gives a new TForm1 that must show what the previous one
 * kept. Each test starts with restoring switched on in the settings file, and ends by closing the
 * window and switching restoring on again, so a test that turns it off leaves nothing behind. The
 * checks read the saved parts straight from disk, wait for the keeper's saved signal, or compare
 * the restored boxes, cursors and scroll bars. The last two tests start the built program on an X
 * server of its own, type into it, then kill it or signal it, and look at what it left in the
 * folder.
 */
#include "DialogScript.h"
#include "Files.h"
#include "SessionKeeper.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "XServer.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <csignal>
#include <optional>

using namespace testsupport;
using namespace tarvique;

namespace {

// A save follows a change after about three seconds.
constexpr int kSavePatienceMs = 15'000;

// Status message a restart shows after the list file could not be read and was moved aside; the
// damaged-session test expects it once and checks that no later message repeats it.
const QString kDamaged = QStringLiteral("上次的内容无法读取，已保留为 list.session.damaged。");
// Message a second window shows when another instance already holds the session folder;
// secondWindowKeepsNothing expects it.
const QString kInUse = QStringLiteral("另一个 Tarvique 正在使用上次的内容，本窗口的内容不会保存。");

// Every saved part is read and written under this folder; tst_SessionFiles shows it is
// Tarvique/session under XDG_DATA_HOME.
QString sessionFolder()
{
    return defaultSessionFolder();
}

// Full path of one part's file, such as list.session for the list; tests use it to see whether a
// part was written at all.
QString sessionPath(SessionPart part)
{
    return sessionFolder() + u'/' + sessionFileName(part);
}

// Any outcome other than Read gives a marker instead of an empty string, so a missing or refused
// file can never pass a comparison with an expected empty text.
QString savedText(SessionPart part)
{
    const SessionText read = readSessionPart(sessionFolder(), part);
    return read.outcome == SessionRead::Read ? read.text : QStringLiteral("<not read>");
}

// The box's lines exactly as it holds them (its plain text would turn no-break spaces into
// spaces).
QString exactText(const QPlainTextEdit *box)
{
    QStringList lines;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    // A trailing line break leaves a last empty block, and joining with a line break gives it
    // back, so the list row that ends in a line break comes back with that break.
    return lines.join(u'\n');
}

// 100,000 lines with emoji, no-break spaces and every thousandth line long.
QString longList()
{
    QStringList lines;
    for (int line = 1; line <= 100'000; ++line) {
        QString text = QStringLiteral("%1. 手机\u00A0词%2 😀").arg(line).arg(line % 97);
        if (line % 1000 == 0)
            text += QString(300, u'长');
        lines.append(text);
    }
    return lines.join(u'\n');
}

// One box's cursor anchor and position plus its vertical and horizontal scroll bar values; the
// defaulted == lets QCOMPARE compare two of them field by field.
struct View {
    int anchor;
    int position;
    int vertical;
    int horizontal;

    bool operator==(const View &) const = default;
};

View viewOf(const QPlainTextEdit *box)
{
    return {box->textCursor().anchor(), box->textCursor().position(), box->verticalScrollBar()->value(),
            box->horizontalScrollBar()->value()};
}

// QCOMPARE uses this overload for View to print both sides when they differ; QTest frees the
// string QTest::toString returns.
char *toString(const View &view)
{
    return QTest::toString(QStringLiteral("anchor %1, position %2, scrolled to %3 and %4")
                               .arg(view.anchor)
                               .arg(view.position)
                               .arg(view.vertical)
                               .arg(view.horizontal));
}

// The anchor is set first, then the position is moved while the anchor is kept, so a position
// before the anchor selects backwards and equal values give a plain cursor with nothing selected.
void select(QPlainTextEdit *box, int anchor, int position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

bool waitForSave(TForm1 *window)
{
    // The spy only counts saved signals emitted after this call, so it is called right after the
    // change it waits on; it returns false if no save comes within kSavePatienceMs.
    QSignalSpy saved(window->session(), &SessionKeeper::saved);
    return saved.wait(kSavePatienceMs);
}

QStringList messagesOf(const QSignalSpy &spy)
{
    QStringList messages;
    // QStatusBar::messageChanged carries the new message as its first argument.
    for (const QList<QVariant> &arguments : spy)
        messages.append(arguments.constFirst().toString());
    return messages;
}

} // namespace

// What the window keeps of its boxes for the next start, and what it asks when it does not
// keep them.
class TestSession : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup();

    void restartBringsTheBoxesBack_data();
    void restartBringsTheBoxesBack();
    void restartBringsCursorsSelectionAndScrollingBack();
    void changeIsSavedAfterAPauseAndOnlyThePartThatChanged();
    void damagedSessionStartsEmptyAndIsKeptAside_data();
    void damagedSessionStartsEmptyAndIsKeptAside();
    void secondWindowKeepsNothing();
    void restoreOffNeitherRestoresNorKeeps();
    void closingAsksOnlyForAListNeitherKeptNorExported_data();
    void closingAsksOnlyForAListNeitherKeptNorExported();
    void optionsTurnRestoringOffAndOn();
    void killedProgramLeavesWhatItSaved();
    void terminatedProgramSavesAtOnce_data();
    void terminatedProgramSavesAtOnce();

private:
    bool startProgram(QProcess &program, const XServer &screen, quint32 *window);
    std::optional<QString> typeUntilSaved(const XServer &screen, quint32 window);

    WindowFixture m_window;
};

void TestSession::init()
{
    // Set before the window is created, because a window made with restoring off keeps nothing, as
    // restoreOffNeitherRestoresNorKeeps shows.
    SettingsFile().setRestoresSession(true);
    m_window.create();
}

void TestSession::cleanup()
{
    m_window.close();
    // Tests that switch restoring off would otherwise leave it off for the next test's window.
    SettingsFile().setRestoresSession(true);
}

void TestSession::restartBringsTheBoxesBack_data()
{
    QTest::addColumn<QString>("mainKeyword");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("list");
    // This row mixes an empty main keyword, a blank line and a trailing space among the keywords,
    // and the 100,000-line list.
    QTest::newRow("empty main keyword, 100,000-line list") << ""
                                                           << "手机壳\n钢化膜\n\n充电器 " << longList();
    QTest::newRow("main keyword alone") << "苹果 手机"
                                        << ""
                                        << "";
    QTest::newRow("list ending in a line break") << "手机"
                                                 << "壳"
                                                 << "1. 手机 壳\n";
}

void TestSession::restartBringsTheBoxesBack()
{
    QFETCH(QString, mainKeyword);
    QFETCH(QString, keywords);
    QFETCH(QString, list);
    m_window->Edit1->setText(mainKeyword);
    m_window->Memo2->setPlainText(keywords);
    m_window->Memo1->setPlainText(list);

    // The texts were set a moment ago, well before a timed save was due, so they come back only if
    // closing the old window writes them.
    TForm1 *window = m_window.restart();
    QCOMPARE(window->Edit1->text(), mainKeyword);
    QCOMPARE(exactText(window->Memo2), keywords);
    QCOMPARE(exactText(window->Memo1), list);
    // A fresh history: the restored text is not a step to undo.
    QVERIFY(!window->Edit1->isUndoAvailable());
    QVERIFY(!window->Memo2->document()->isUndoAvailable());
    QVERIFY(!window->Memo1->document()->isUndoAvailable());
    // Empty: neither the damaged message nor the in-use message follows a clean restart.
    QCOMPARE(window->sbar->currentMessage(), QString());
}

void TestSession::restartBringsCursorsSelectionAndScrollingBack()
{
    m_window->Edit1->setText("苹果 手机 壳");
    m_window->Memo2->setPlainText("手机壳\n钢化膜\n充电器");
    m_window->Memo1->setPlainText(longList());
    // Shown and exposed here and again after the restart, so both views are compared in a window
    // that is on screen.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Start 5 with length -3 selects backwards over indices 2 to 4 of 苹果 手机 壳, which is " 手机", and
    // leaves the cursor at 2, as the checks after the restart expect.
    m_window->Edit1->setSelection(5, -3);
    // Position 4 is the start of the second line, after 手机壳 and its line break; nothing is
    // selected.
    select(m_window->Memo2, 4, 4);
    // Line 50,000 (a long one) selected, the view scrolled away from it.
    const QTextBlock line = m_window->Memo1->document()->findBlockByNumber(49'999);
    const QString lineText = line.text();
    // length() counts the block's separator, so length - 1 ends the selection at the end of the
    // line's text, and its selectedText equals lineText.
    select(m_window->Memo1, line.position(), line.position() + line.length() - 1);
    m_window->Memo1->verticalScrollBar()->setValue(49'995);
    m_window->Memo1->horizontalScrollBar()->setValue(120);
    const View list = viewOf(m_window->Memo1);
    // Read back so that the comparison after the restart starts from values the bars really hold,
    // not just the values that were asked for.
    QCOMPARE(list.vertical, 49'995);
    QCOMPARE(list.horizontal, 120);
    const View keywords = viewOf(m_window->Memo2);

    TForm1 *window = m_window.restart();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->Edit1->cursorPosition(), 2);
    QCOMPARE(window->Edit1->selectedText(), QString(" 手机"));
    QCOMPARE(viewOf(window->Memo2), keywords);
    QCOMPARE(viewOf(window->Memo1), list);
    QCOMPARE(window->Memo1->textCursor().selectedText(), lineText);
}

void TestSession::changeIsSavedAfterAPauseAndOnlyThePartThatChanged()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QElapsedTimer sinceChange;
    typeText(m_window->Edit1, "手机");
    // The clock starts once typing is done; at least 2.5 s before the saved signal shows the save
    // waited for a pause instead of following each key.
    sinceChange.start();
    QVERIFY(waitForSave(m_window.get()));
    QVERIFY2(sinceChange.elapsed() >= 2500, qPrintable(QString::number(sinceChange.elapsed())));
    QCOMPARE(savedText(SessionPart::MainKeyword), QString("手机"));
    // Only the main keyword changed, so the list's file is never created.
    QVERIFY(!QFile::exists(sessionPath(SessionPart::List)));

    // A part that did not change is not written again.
    QVERIFY(QFile::remove(sessionPath(SessionPart::MainKeyword)));
    typeText(m_window->Memo1, "1. 手机 壳");
    QVERIFY(waitForSave(m_window.get()));
    QCOMPARE(savedText(SessionPart::List), QString("1. 手机 壳"));
    // The removed main keyword file stays gone: the second save wrote the list alone.
    QVERIFY(!QFile::exists(sessionPath(SessionPart::MainKeyword)));
}

void TestSession::damagedSessionStartsEmptyAndIsKeptAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("binary") << "binary";
    QTest::newRow("2 GB") << "2 GB";
}

void TestSession::damagedSessionStartsEmptyAndIsKeptAside()
{
    QFETCH(QString, damage);
    // Closed first, so that no open window writes the list over the damage.
    m_window.close();
    QVERIFY(QDir().mkpath(sessionFolder()));
    const QString path = sessionPath(SessionPart::List);
    // A sound file is written first, then spoiled in one of three ways.
    QCOMPARE(writeSessionPart(sessionFolder(), SessionPart::List, "1. 手机 壳\n2. 手机 膜"),
             SessionWrite::Written);
    if (damage == "truncated") {
        // Dropping the last 5 bytes leaves a header that promises more bytes than follow it.
        QVERIFY(writeFile(path, readFile(path).chopped(5)));
    } else if (damage == "binary") {
        QByteArray noise(4096, '\0');
        // Seed 23 makes the noise the same on every run; 4096 / 4 = 1024 words of 32 bits fill the
        // 4096 bytes exactly.
        QRandomGenerator(23).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QVERIFY(writeFile(path, noise));
    } else {
        // 2LL << 30 is 2,147,483,648 bytes, the size tst_SessionFiles shows being refused as
        // TooLarge.
        QVERIFY(QFile(path).resize(2LL << 30));
    }
    const qint64 size = QFileInfo(path).size();
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Only the first 64 KiB are kept for comparison, so the 2 GB case is never read whole into
    // memory here.
    const QByteArray head = original.read(64 * 1024);
    original.close();

    TForm1 *window = m_window.restart();
    QCOMPARE(window->Memo1->toPlainText(), QString());
    QCOMPARE(window->sbar->currentMessage(), kDamaged);
    // Still keeping despite the damage: the bad file is set aside and does not block later saves.
    QVERIFY(window->session()->isKeeping());
    QVERIFY(!QFile::exists(path));
    const QString kept = path + ".damaged";
    // Same size and same first 64 KiB: the damaged file was moved aside, not rewritten.
    QCOMPARE(QFileInfo(kept).size(), size);
    QFile keptFile(kept);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.read(64 * 1024), head);
    keptFile.close();

    // A new session beside it, and the damage said once.
    QSignalSpy said(window->sbar, &QStatusBar::messageChanged);
    window->Memo1->setPlainText("1. 新的");
    QVERIFY(waitForSave(window));
    QCOMPARE(savedText(SessionPart::List), QString("1. 新的"));
    // The new save went to list.session and left the damaged copy as it was.
    QCOMPARE(QFileInfo(kept).size(), size);
    QVERIFY(!messagesOf(said).contains(kDamaged));
}

void TestSession::secondWindowKeepsNothing()
{
    m_window->Edit1->setText("第一个");
    // The fixture's window claims the session folder first, so the window made below finds it in
    // use.
    QVERIFY(m_window->session()->isKeeping());
    {
        // Its scope ends before the restart, so the second window is gone when the check that
        // nothing of it was kept runs.
        TForm1 second(quietAddresses());
        QCOMPARE(second.sbar->currentMessage(), kInUse);
        QVERIFY(!second.session()->isKeeping());
        QCOMPARE(second.Edit1->text(), QString());
        second.Edit1->setText("第二个");
        // Not kept, so closing it with a list asks first.
        second.Memo1->setPlainText("1. 手机 壳");
        second.show();
        MessageSeen seen;
        DialogScript script;
        // Yes is the answer that lets the window close; close() returns true only then.
        script.then(DialogScript::press(QMessageBox::Yes, &seen));
        QVERIFY(second.close());
        QVERIFY(script.playedOut());
        QCOMPARE(seen.text, QString("关键词列表尚未导出，确定退出吗？"));
    }
    // The restart shows the first window's text and not 第二个: nothing the second window held
    // reached the files.
    QCOMPARE(m_window.restart()->Edit1->text(), QString("第一个"));
}

void TestSession::restoreOffNeitherRestoresNorKeeps()
{
    m_window->Edit1->setText("上次");
    // Closing saves 上次 while restoring is still on; that file is what the end of the test expects
    // to find unchanged.
    m_window.close();
    // Switched off only after the close, so the next window is made with restoring off.
    SettingsFile().setRestoresSession(false);
    TForm1 *window = m_window.restart();
    QCOMPARE(window->Edit1->text(), QString());
    QVERIFY(!window->session()->isKeeping());
    window->Edit1->setText("本次");
    // Closing a window that keeps nothing leaves the earlier file as it was.
    m_window.close();
    QCOMPARE(savedText(SessionPart::MainKeyword), QString("上次"));
}

void TestSession::closingAsksOnlyForAListNeitherKeptNorExported_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QString>("answer"); // to the question; none when there is none
    QTest::addColumn<bool>("closes");
    // Only rows with restoring off and a non-empty, unexported list ask; cancel and escape keep
    // the window open, and yes closes it.
    QTest::newRow("unexported, 取消") << false << "1. 手机 壳" << false << "cancel" << false;
    QTest::newRow("unexported, Esc") << false << "1. 手机 壳" << false << "escape" << false;
    QTest::newRow("unexported, 退出") << false << "1. 手机 壳" << false << "yes" << true;
    QTest::newRow("exported") << false << "1. 手机 壳" << true << "" << true;
    // A list that is only a line break counts as empty and closes without a question.
    QTest::newRow("empty list") << false << "\n" << false << "" << true;
    QTest::newRow("kept for the next start") << true << "1. 手机 壳" << false << "" << true;
}

void TestSession::closingAsksOnlyForAListNeitherKeptNorExported()
{
    QFETCH(bool, restore);
    QFETCH(QString, list);
    QFETCH(bool, exported);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QTemporaryDir folder;
    // Set on this window only, so the last row is a window that keeps its list for the next start.
    m_window->setRestoresSession(restore);
    m_window->Memo1->setPlainText(list);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (exported) {
        DialogScript script;
        // Exporting to a file in the temporary folder makes the list exported before the close.
        script.then(DialogScript::saveAs(folder.filePath("list.txt")));
        QVERIFY(m_window.exportWith(script));
    }
    MessageSeen seen;
    DialogScript script;
    // A row without an answer adds no step to the script.
    if (!answer.isEmpty())
        script.then(DialogScript::answerNamed(answer, &seen));
    // close() tells whether the window accepted the close; isVisible afterwards must agree with
    // it.
    QCOMPARE(m_window->close(), closes);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(m_window->isVisible(), !closes);
    if (!answer.isEmpty()) {
        QCOMPARE(seen.text, QString("关键词列表尚未导出，确定退出吗？"));
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        // With Cancel as the default button, the dialog's default choice keeps the window open.
        QCOMPARE(seen.defaultButton, QMessageBox::Cancel);
    }
}

void TestSession::optionsTurnRestoringOffAndOn()
{
    // The first pass switches restoring off and the second switches it back on; each time the box
    // must first show the opposite of what it is then set to.
    for (const bool restore : {false, true}) {
        bool wasChecked = !restore;
        DialogScript script;
        script.then([&](QWidget *dialog) {
            auto *box = dialog->findChild<QCheckBox *>("restoreSession");
            QVERIFY(box);
            QCOMPARE(box->text(), QString("启动时恢复上次的内容"));
            wasChecked = box->isChecked();
            box->setChecked(restore);
            // Accepting applies the box; the settings file and the keeper's isKeeping must then
            // both follow it.
            static_cast<QDialog *>(dialog)->accept();
        });
        m_window->openOptions();
        QVERIFY(script.playedOut());
        QCOMPARE(wasChecked, !restore);
        QCOMPARE(SettingsFile().restoresSession(), restore);
        QCOMPARE(m_window->session()->isKeeping(), restore);
    }
    // Kept again from then on: what the window holds now is saved.
    m_window->Edit1->setText("又开了");
    QVERIFY(waitForSave(m_window.get()));
    QCOMPARE(savedText(SessionPart::MainKeyword), QString("又开了"));
}

// The built program on an X server of its own, with this test's settings and data folders.
bool TestSession::startProgram(QProcess &program, const XServer &screen, quint32 *window)
{
    // Without a running X server, the caller skips the test.
    if (!screen.running())
        return false;
    // The fixture's window is closed and the folder removed, so the program claims an empty folder
    // and the first part file to appear comes from its own save.
    m_window.close();
    QDir(sessionFolder()).removeRecursively();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), screen.display());
    // Removed so that the program takes its platform from the DISPLAY given here, not from any
    // platform named in the test process's environment.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    // The program's error output goes to the test's own, so its warnings show in the log.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TARVIQUE_PROGRAM), {});
    if (!program.waitForStarted())
        return false;
    // Typed into once the web panes' engine has started, so that its start does not take
    // the keys' time.
    QElapsedTimer waiting;
    waiting.start();
    // Waits at most 60 s in 100 ms steps; after that it goes on and lets the window search decide.
    while (!webEngineStarted(program.processId()) && waiting.elapsed() < 60'000)
        QTest::qWait(100);
    *window = screen.viewableWindowTitled(QStringLiteral("专版"));
    // True only when a window with that title was found; 0 means there was none.
    return *window != 0;
}

// Gives the program's window the keyboard and types into it until its first save shows
// the keys arrive (a busy program may not have taken the keyboard yet); returns what it
// saved, or nothing.
std::optional<QString> TestSession::typeUntilSaved(const XServer &screen, quint32 window)
{
    // Up to 5 tries, each giving the window the keyboard, waiting 500 ms, typing one r and polling
    // for 6 s: about 32.5 s before it gives up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        screen.giveKeyboardTo(window);
        QTest::qWait(500);
        // A failed key send ends the tries at once instead of retrying.
        if (!screen.typeInto(window, "r"))
            return std::nullopt;
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < 6000) {
            QTest::qWait(100);
            // The folder was emptied at start, so this file appearing means keys typed here were
            // saved; the text returned may hold an r from an earlier try whose keys arrived late,
            // so callers build on it rather than on a single r.
            if (QFile::exists(sessionPath(SessionPart::MainKeyword)))
                return savedText(SessionPart::MainKeyword);
        }
    }
    return std::nullopt;
}

// Killed at once, it loses no more than the last few seconds: what it saved is there, its
// lock does not keep the next start from keeping the boxes.
void TestSession::killedProgramLeavesWhatItSaved()
{
    XServer screen;
    QProcess program;
    quint32 window = 0;
    if (!startProgram(program, screen, &window))
        QSKIP("needs Xvfb for the program's window");
    const std::optional<QString> typed = typeUntilSaved(screen, window);
    QVERIFY(typed);
    // Typed after the first save, so these keys must show up as a second save before the kill.
    QVERIFY(screen.typeInto(window, "keptbeforekill"));
    const QString kept = *typed + "keptbeforekill";
    // Polls until the file holds both parts, for up to kSavePatienceMs; the kill comes only after
    // that save.
    QTRY_COMPARE_WITH_TIMEOUT(savedText(SessionPart::MainKeyword), kept, kSavePatienceMs);
    ::kill(pid_t(program.processId()), SIGKILL);
    // SIGKILL gives the program no chance to save or clean up, so its lock file stays behind.
    QVERIFY(program.waitForFinished());
    QVERIFY(QFile::exists(sessionFolder() + "/lock"));

    // The restart in this process must take over the dead program's lock: it keeps the boxes and
    // shows no in-use message.
    TForm1 *restarted = m_window.restart();
    QCOMPARE(restarted->Edit1->text(), kept);
    QVERIFY(restarted->session()->isKeeping());
    QCOMPARE(restarted->sbar->currentMessage(), QString());
}

void TestSession::terminatedProgramSavesAtOnce_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// Asked to end right after a change, before its save was due, it saves on the way out.
void TestSession::terminatedProgramSavesAtOnce()
{
    QFETCH(int, signalNumber);
    XServer screen;
    QProcess program;
    quint32 window = 0;
    if (!startProgram(program, screen, &window))
        QSKIP("needs Xvfb for the program's window");
    const std::optional<QString> typed = typeUntilSaved(screen, window);
    QVERIFY(typed);
    QVERIFY(screen.typeInto(window, "savedonterminate"));
    // One second is shorter than the pause before a timed save, so the check below still finds the
    // file without the new keys.
    QTest::qWait(1000);
    QCOMPARE(savedText(SessionPart::MainKeyword), *typed);
    ::kill(pid_t(program.processId()), signalNumber);
    // Each signal from the data rows must end the program within 10 s, with a normal exit and code
    // 0.
    QVERIFY(program.waitForFinished(10'000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The new keys reached the file on the way out, and the lock was removed.
    QCOMPARE(savedText(SessionPart::MainKeyword), *typed + "savedonterminate");
    QVERIFY(!QFile::exists(sessionFolder() + "/lock"));
}

QTEST_MAIN(TestSession)
#include "tst_Session.moc"

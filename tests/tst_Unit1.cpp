/*
 * Tests the main window TForm1 directly, without the shared fixture. It covers the fixed layout,
 * tab order, fonts and boxes; the scheme buttons that append numbered keyword combinations to the
 * list; the edit menu and help link; export to a file; and long runs with progress, cancel, a size
 * question and streaming to a file. init builds and shows a new window for each test and cleanup
 * deletes it, so no state carries between tests. Helpers in the anonymous namespace rebuild the
 * expected list independently, drive popup menus from timers, read and write files, and switch the
 * C code set for one test. DialogScript steps, queued before the click that opens the dialogs,
 * answer each dialog in turn and record what it showed in MessageSeen.
 */
#include "DialogScript.h"
#include "core/Export.h"
#include "core/LineList.h"
#include "ScratchDisk.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QFontInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTest>
#include <QTimer>

#include <functional>

#include <clocale>

using testsupport::DialogScript;
using testsupport::MessageSeen;
using testsupport::typeText;

namespace {

// The list as the line-by-line original builds it: each phrase appended as the new
// last line, numbered from the list's current line count.
QString appendedOneByOne(QString list, const QStringList &phrases)
{
    // The number is recounted for each phrase. The text is split on breaks and one trailing empty
    // piece is dropped, so a final break does not count as a line. For "\n\n" the pieces are three
    // empty strings, two of them count, and "3. a x" is added with no new break, matching the
    // "list of two line breaks" row.
    for (const QString &phrase : phrases) {
        QStringList lines = list.split(u'\n');
        if (lines.last().isEmpty())
            lines.removeLast();
        const QString line = QString::number(lines.size() + 1) + QStringLiteral(". ") + phrase;
        // A break is added only when the list is not empty and does not already end in one.
        list += (list.isEmpty() || list.endsWith(u'\n')) ? line : QLatin1Char('\n') + line;
    }
    return list;
}

// Runs one action on the next popup menu, once it is open.
void onNextMenu(const std::function<void(QMenu *)> &action)
{
    // The function is held by a shared_ptr so the lambda can schedule a copy of itself again.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll] {
        // The context menu runs its own event loop inside the event that opened it, so this check
        // runs from timers fired in that loop. It retries every 10 ms until a QMenu is the active
        // popup, then acts and closes the menu so the opening call returns.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            action(menu);
            menu->close();
        } else {
            QTimer::singleShot(10, qApp, *poll);
        }
    };
    QTimer::singleShot(0, qApp, *poll);
}

QStringList menuLayout(QMenu *menu)
{
    QStringList items;
    for (QAction *action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return items;
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    // Null when no item's text matches exactly.
    return nullptr;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<no file>", so a comparison fails showing that
    // instead of empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Switches the process to another locale's code set for one test.
class CodeSet
{
public:
    // The previous name is copied before switching, because the string setlocale returns can be
    // overwritten by the next call. switched is false when the locale is not installed; LC_CTYPE
    // is then left unchanged.
    explicit CodeSet(const char *locale)
        : m_previous(std::setlocale(LC_CTYPE, nullptr)),
          m_switched(std::setlocale(LC_CTYPE, locale) != nullptr)
    {
    }
    // Restores the saved code set when the scope ends, whether or not the switch took effect.
    ~CodeSet() { std::setlocale(LC_CTYPE, m_previous.constData()); }
    bool switched() const { return m_switched; }

private:
    QByteArray m_previous;
    bool m_switched;
};

} // namespace

class TestUnit1 : public QObject
{
    Q_OBJECT

public:
    static void initMain() { testsupport::prepareProcess(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowHasItsFixedPlaceSizeAndTitle();
    void controlsStandWhereTheLayoutPutsThem_data();
    void controlsStandWhereTheLayoutPutsThem();
    void tabOrderFollowsTheGroups();
    void textBoxesStartEmptyEditableAndUnwrapped();
    void chineseIsDrawnWithSimplifiedChineseGlyphs();

    void schemeButtonsBuildTheList_data();
    void schemeButtonsBuildTheList();
    void listMatchesLineByLineAppending_data();
    void listMatchesLineByLineAppending();
    void largeRunFillsTheList();

    void editMenuOffersItsItemsAndTheyWork();

    void emptyListHasNothingToExport_data();
    void emptyListHasNothingToExport();
    void exportWritesThePhrasesWithoutNumbers_data();
    void exportWritesThePhrasesWithoutNumbers();
    void exportAsksBeforeReplacingAFile_data();
    void exportAsksBeforeReplacingAFile();
    void cancellingTheSaveDialogWritesNothing();
    void exportWritesTheLocaleCodeSet();
    void unencodableLineIsNamedAndUtf8Offered_data();
    void unencodableLineIsNamedAndUtf8Offered();
    void failedExportReportsTheReasonAndKeepsTheList();

    void cancelRestoresTheListExactly_data();
    void cancelRestoresTheListExactly();
    void progressReachesTheTotal();
    void nothingElseChangesTheListDuringARun();
    void statusBarCountsTheListLines();
    void largeRunAsksFirst_data();
    void largeRunAsksFirst();
    void largeRunStreamedToAFileEqualsItsExport();
    void streamedKeywordOutsideTheCodeSetOffersUtf8();
    void helpLinkLooksLikeALinkAndOpensTheHelpPage();

private:
    void openEditMenu(QPlainTextEdit *box, const std::function<void(QMenu *)> &action);
    void clickButtons(const QString &sequence);
    void exportWith(DialogScript &script);
    void startLongRun(QSignalSpy &progress);
    QString expectedRun(const QString &list, int keywordCount, int wordsPerPhrase);

    TForm1 *m_window = nullptr;
};

void TestUnit1::initTestCase()
{
    testsupport::prepareApplication();
}

void TestUnit1::init()
{
    // A binding in the layout that misses its handler only warns; make it fail.
    QTest::failOnWarning(QRegularExpression("No such slot|No such signal|connectSlotsByName"));
    // The window is shown and must be exposed before any test runs, since the geometry and
    // visibility checks depend on it.
    m_window = new TForm1(testsupport::quietAddresses());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestUnit1::cleanup()
{
    // Deleting, not just closing, gives every test a new window with empty boxes and an empty
    // history.
    delete m_window;
    m_window = nullptr;
}

void TestUnit1::windowHasItsFixedPlaceSizeAndTitle()
{
    // Form1 must be the window just built, so code that reaches the window through it sees this
    // instance.
    QCOMPARE(Form1, m_window);
    QCOMPARE(m_window->pos(), QPoint(190, 127));
    QCOMPARE(m_window->size(), QSize(607, 468));
    // Equal minimum and maximum sizes fix the size; with no maximize button and no size grip the
    // user cannot change it.
    QCOMPARE(m_window->minimumSize(), QSize(607, 468));
    QCOMPARE(m_window->maximumSize(), QSize(607, 468));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The title is compared exactly, full-width brackets included.
    QCOMPARE(m_window->windowTitle(), QString("Tarvique（Pellomar）专版 v2014"));
    QVERIFY(!m_window->windowIcon().pixmap(32).isNull());
    QVERIFY(!m_window->sbar->isSizeGripEnabled());
}

void TestUnit1::controlsStandWhereTheLayoutPutsThem_data()
{
    // Geometry is in pixels relative to the parent named in the row. Text is a group's title or a
    // button's or label's text, and is empty for any other widget.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("inputs") << "bsSkinGroupBox1" << "Form1" << QRect(8, 8, 185, 433) << "功能";
    QTest::newRow("main label") << "bsSkinStdLabel1" << "bsSkinGroupBox1" << QRect(8, 24, 48, 13) << "主关键词";
    QTest::newRow("main keyword") << "Edit1" << "bsSkinGroupBox1" << QRect(8, 40, 161, 18) << "";
    QTest::newRow("secondary label") << "bsSkinStdLabel2" << "bsSkinGroupBox1" << QRect(8, 64, 48, 13) << "副关键词";
    QTest::newRow("secondary box") << "Memo2" << "bsSkinGroupBox1" << QRect(8, 80, 169, 345) << "";
    QTest::newRow("commands") << "bsSkinGroupBox2" << "Form1" << QRect(200, 136, 137, 225) << "执行方案";
    QTest::newRow("scheme one") << "bsSkinButton1" << "bsSkinGroupBox2" << QRect(32, 32, 75, 25) << "执行方案一";
    QTest::newRow("scheme two") << "bsSkinButton2" << "bsSkinGroupBox2" << QRect(32, 64, 75, 25) << "执行方案二";
    QTest::newRow("scheme three") << "bsSkinButton3" << "bsSkinGroupBox2" << QRect(32, 96, 75, 25) << "执行方案三";
    QTest::newRow("scheme four") << "bsSkinButton4" << "bsSkinGroupBox2" << QRect(32, 128, 75, 25) << "执行方案四";
    QTest::newRow("clear") << "bsSkinButton5" << "bsSkinGroupBox2" << QRect(32, 160, 75, 25) << "清除";
    QTest::newRow("export") << "btnExport" << "bsSkinGroupBox2" << QRect(32, 192, 75, 25) << "导出";
    QTest::newRow("results") << "bsSkinGroupBox3" << "Form1" << QRect(344, 8, 257, 433) << "关键词列表";
    QTest::newRow("keyword list") << "Memo1" << "bsSkinGroupBox3" << QRect(8, 32, 241, 393) << "";
    QTest::newRow("upper ad") << "adweb1" << "Form1" << QRect(200, 8, 136, 121) << "";
    QTest::newRow("lower ad") << "adweb2" << "Form1" << QRect(200, 368, 136, 78) << "";
    QTest::newRow("status bar") << "sbar" << "Form1" << QRect(0, 447, 607, 21) << "";
    QTest::newRow("help link") << "bsSkinLinkLabel1" << "sbar" << QRect(360, 4, 241, 17)
                               << "【点击查看帮助】http://127.0.0.1:9/help/ ";
}

void TestUnit1::controlsStandWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    QString shown;
    // Widgets of other kinds leave shown empty, which is why their rows expect "".
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        shown = box->title();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    QCOMPARE(shown, text);
}

void TestUnit1::tabOrderFollowsTheGroups()
{
    const QStringList expected{"Edit1", "Memo2", "bsSkinButton1", "bsSkinButton2", "bsSkinButton3",
                               "bsSkinButton4", "bsSkinButton5", "btnExport", "Memo1"};
    QStringList chain;
    QWidget *widget = m_window->Edit1;
    // Each step follows nextInFocusChain past widgets whose policy lacks TabFocus, the ones Tab
    // skips, and records one name per stop; one stop is taken per expected name, nine in all.
    for (int i = 0; i < expected.size(); ++i) {
        chain.append(widget->objectName());
        do
            widget = widget->nextInFocusChain();
        while (widget->focusPolicy() & Qt::TabFocus ? false : true);
    }
    QCOMPARE(chain, expected);
    // The ad panes follow the list.
    QVERIFY(m_window->Memo1->nextInFocusChain() != m_window->Edit1);
}

void TestUnit1::textBoxesStartEmptyEditableAndUnwrapped()
{
    QVERIFY(m_window->Edit1->text().isEmpty());
    for (QPlainTextEdit *box : {m_window->Memo1, m_window->Memo2}) {
        QVERIFY(box->toPlainText().isEmpty());
        QVERIFY(!box->isReadOnly());
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Both scroll bars are shown even when there is nothing to scroll.
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    QCOMPARE(m_window->Memo2->verticalScrollBar()->objectName(), QString("vsb1"));
    QCOMPARE(m_window->Memo1->verticalScrollBar()->objectName(), QString("vbs2"));
    // An empty box has nothing to scroll, so the maximum is 0.
    QCOMPARE(m_window->Memo1->verticalScrollBar()->maximum(), 0);

    // A keyword wider than the box stays one line.
    const QString wide = QString(200, u'字');
    typeText(m_window->Memo2, wide);
    m_window->Edit1->setText("a");
    clickButtons("1");
    QCOMPARE(m_window->Memo1->toPlainText(), "1. a " + wide);
    QCOMPARE(m_window->listLineCount(), 1);
}

void TestUnit1::chineseIsDrawnWithSimplifiedChineseGlyphs()
{
    // QFontInfo reports the family actually resolved, so this fails if the requested font is
    // missing or substituted.
    QCOMPARE(QFontInfo(m_window->bsSkinStdLabel1->font()).family(), QString("Noto Serif CJK SC"));
    QCOMPARE(m_window->bsSkinStdLabel1->font().pixelSize(), 12);
    QCOMPARE(m_window->Memo1->font().pixelSize(), 14);
}

// Clicks the buttons in turn; a scheme's run is waited for before the next click.
void TestUnit1::clickButtons(const QString &sequence)
{
    // '1' to '4' are the scheme buttons and 'C' is clear.
    const QHash<QChar, QPushButton *> buttons{
        {u'1', m_window->bsSkinButton1}, {u'2', m_window->bsSkinButton2},
        {u'3', m_window->bsSkinButton3}, {u'4', m_window->bsSkinButton4},
        {u'C', m_window->bsSkinButton5}};
    for (QChar key : sequence) {
        // The spy is made before each click, so a run that ends during the click is still seen; a
        // run still going after the click is waited on for up to a minute.
        QSignalSpy ended(m_window, &TForm1::runEnded);
        QTest::mouseClick(buttons.value(key), Qt::LeftButton);
        if (m_window->isRunning())
            QVERIFY(ended.wait(60000));
        QVERIFY(!m_window->isRunning());
    }
}

void TestUnit1::schemeButtonsBuildTheList_data()
{
    // Scheme N appends one line per combination of N keywords, taken in the keywords' order as
    // "main kw1 … kwN" and numbered on from the list's line count. For x, y, z, scheme two gives x
    // y, x z, y z.
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("expected");

    QTest::newRow("scheme one") << "a" << "x\ny\nz" << "" << "1" << "1. a x\n2. a y\n3. a z";
    QTest::newRow("scheme two") << "a" << "x\ny\nz" << "" << "2" << "1. a x y\n2. a x z\n3. a y z";
    QTest::newRow("third button runs scheme three") << "a" << "w\nx\ny\nz" << "" << "3"
                                                   << "1. a w x y\n2. a w x z\n3. a w y z\n4. a x y z";
    QTest::newRow("fourth button runs scheme four") << "a" << "v\nw\nx\ny\nz" << "" << "4"
        << "1. a v w x y\n2. a v w x z\n3. a v w y z\n4. a v x y z\n5. a w x y z";
    QTest::newRow("empty keywords add nothing") << "a" << "" << "" << "1234" << "";
    // With fewer keywords than the scheme takes, nothing is added.
    QTest::newRow("too few keywords add nothing") << "a" << "x\ny\nz" << "" << "4" << "";
    // A line of one blank is skipped, but a line of two blanks or a tab counts as a keyword, as
    // the next rows show.
    QTest::newRow("one blank line is skipped") << "a" << "x\n \nz" << "" << "2" << "1. a x z";
    QTest::newRow("empty lines are skipped") << "a" << "\nx\n\nz\n" << "" << "2" << "1. a x z";
    // An empty main keyword still leaves its separating blank, giving two blanks after "1.".
    QTest::newRow("empty main keyword") << "" << "x" << "" << "1" << "1.  x";
    QTest::newRow("two blanks are a keyword") << "a" << "  " << "" << "1" << "1. a   ";
    QTest::newRow("a tab is a keyword") << "a" << "\t" << "" << "1" << "1. a \t";
    QTest::newRow("duplicates are not merged") << "a" << "x\nx" << "" << "2" << "1. a x x";
    QTest::newRow("numbering continues across schemes")
        << "a" << "x\ny\nz" << "" << "12" << "1. a x\n2. a y\n3. a z\n4. a x y\n5. a x z\n6. a y z";
    QTest::newRow("clear restarts numbering") << "a" << "x\ny" << "" << "1C1" << "1. a x\n2. a y";
    QTest::newRow("clear on its own") << "a" << "x" << "typed\nlines" << "C" << "";
    // A leading blank is kept, so " 评测" yields two blanks before it.
    QTest::newRow("chinese keywords") << "手机" << "价格\n品牌\n 评测" << "" << "2"
        << "1. 手机 价格 品牌\n2. 手机 价格  评测\n3. 手机 品牌  评测";
    QTest::newRow("typed list without final break") << "a" << "x" << "my line" << "1"
                                                   << "my line\n2. a x";
    QTest::newRow("typed list with final break") << "a" << "x" << "my line\n" << "1"
                                                << "my line\n2. a x";
    // Two breaks make two lines, so the next number is 3 and the new line follows the last break
    // directly.
    QTest::newRow("list of two line breaks") << "a" << "x" << "\n\n" << "1" << "\n\n3. a x";
    QTest::newRow("typed numbered lines count") << "a" << "x\ny" << "1. old\n2. old\n" << "1"
                                               << "1. old\n2. old\n3. a x\n4. a y";
}

void TestUnit1::schemeButtonsBuildTheList()
{
    QFETCH(QString, main);
    QFETCH(QString, keywords);
    QFETCH(QString, list);
    QFETCH(QString, clicks);
    QFETCH(QString, expected);

    typeText(m_window->Edit1, main);
    typeText(m_window->Memo2, keywords);
    typeText(m_window->Memo1, list);
    // These checks confirm that typing produced exactly the row's text before any click.
    QCOMPARE(m_window->Memo2->toPlainText(), keywords);
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    clickButtons(clicks);
    QCOMPARE(m_window->Memo1->toPlainText(), expected);
}

void TestUnit1::listMatchesLineByLineAppending_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("empty") << "";
    QTest::newRow("one typed line") << "手写";
    QTest::newRow("typed line and break") << "手写\n";
    QTest::newRow("empty lines only") << "\n\n\n";
    QTest::newRow("mixed") << "1. a\nfree text\n\n7. b x";
}

void TestUnit1::listMatchesLineByLineAppending()
{
    QFETCH(QString, list);
    // Six keywords under scheme three give C(6,3) = 20 phrases; the nested loops list them in the
    // order the scheme is expected to append them.
    const QStringList keywords{"k1", "价格", "k3", "k4", "k5", "k6"};
    typeText(m_window->Edit1, "主");
    typeText(m_window->Memo2, keywords.join(u'\n'));
    typeText(m_window->Memo1, list);

    QStringList phrases;
    for (int i = 0; i < keywords.size(); ++i)
        for (int j = i + 1; j < keywords.size(); ++j)
            for (int l = j + 1; l < keywords.size(); ++l)
                phrases.append(QStringList{"主", keywords[i], keywords[j], keywords[l]}.join(u' '));
    clickButtons("3");
    QCOMPARE(m_window->Memo1->toPlainText(), appendedOneByOne(list, phrases));
}

void TestUnit1::largeRunFillsTheList()
{
    QStringList keywords;
    for (int i = 0; i < 40; ++i)
        keywords.append(QStringLiteral("词%1").arg(i));
    m_window->Edit1->setText("主");
    m_window->Memo2->setPlainText(keywords.join(u'\n'));
    // Scheme four on 40 keywords gives 40·39·38·37 / 24 = 91,390 lines; the first and last lines
    // check both the order and that the numbering reaches the end.
    clickButtons("4");
    QCOMPARE(m_window->listLineCount(), 91390);
    const QTextDocument *list = m_window->Memo1->document();
    QCOMPARE(list->firstBlock().text(), QString("1. 主 词0 词1 词2 词3"));
    QCOMPARE(list->lastBlock().text(), QString("91390. 主 词36 词37 词38 词39"));
}

void TestUnit1::openEditMenu(QPlainTextEdit *box, const std::function<void(QMenu *)> &action)
{
    bool ran = false;
    // The menu action is queued before the event is sent, because the menu blocks inside sendEvent
    // until it closes; ran shows that a menu actually opened.
    onNextMenu([&](QMenu *menu) {
        action(menu);
        ran = true;
    });
    // The event carries both the viewport point and its global position, as a real right-click
    // would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            box->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(box->viewport(), &event);
    QVERIFY(ran);
}

void TestUnit1::editMenuOffersItsItemsAndTheyWork()
{
    const QStringList layout{"撤销", "|", "剪切", "复制", "粘贴", "删除", "|", "全部选择"};
    auto enabled = [](QMenu *menu) {
        QStringList on;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                on.append(action->text());
        return on;
    };
    // An empty clipboard keeps Paste disabled, so a box with no text offers no enabled item at
    // all.
    QApplication::clipboard()->clear();
    for (QPlainTextEdit *box : {m_window->Memo2, m_window->Memo1}) {
        openEditMenu(box, [&](QMenu *menu) {
            QCOMPARE(menuLayout(menu), layout);
            QCOMPARE(enabled(menu), QStringList{});
        });
        typeText(box, "价格");
        openEditMenu(box, [&](QMenu *menu) {
            // After typing, only Undo and Select All apply; cut, copy and delete need a selection.
            QCOMPARE(enabled(menu), (QStringList{"撤销", "全部选择"}));
            menuAction(menu, "全部选择")->trigger();
        });
        QCOMPARE(box->textCursor().selectedText(), QString("价格"));
        openEditMenu(box, [&](QMenu *menu) {
            QCOMPARE(enabled(menu), (QStringList{"撤销", "剪切", "复制", "删除", "全部选择"}));
            menuAction(menu, "复制")->trigger();
        });
        QCOMPARE(QApplication::clipboard()->text(), QString("价格"));
        openEditMenu(box, [&](QMenu *menu) { menuAction(menu, "删除")->trigger(); });
        QVERIFY(box->toPlainText().isEmpty());
        openEditMenu(box, [&](QMenu *menu) { menuAction(menu, "撤销")->trigger(); });
        QCOMPARE(box->toPlainText(), QString("价格"));
        openEditMenu(box, [&](QMenu *menu) {
            QVERIFY(menuAction(menu, "粘贴")->isEnabled());
            // Paste inserts the copied text at the cursor after the restored text, doubling it.
            menuAction(menu, "粘贴")->trigger();
        });
        QCOMPARE(box->toPlainText(), QString("价格价格"));
        openEditMenu(box, [&](QMenu *menu) { menuAction(menu, "全部选择")->trigger(); });
        openEditMenu(box, [&](QMenu *menu) { menuAction(menu, "剪切")->trigger(); });
        QVERIFY(box->toPlainText().isEmpty());
        QCOMPARE(QApplication::clipboard()->text(), QString("价格价格"));
        // Clearing the clipboard again lets the next box start with Paste disabled.
        QApplication::clipboard()->clear();
    }
}

void TestUnit1::helpLinkLooksLikeALinkAndOpensTheHelpPage()
{
    // browser.opened collects the URLs that clicks ask to open.
    testsupport::BrowserRecorder browser;
    LinkLabel *link = m_window->bsSkinLinkLabel1;
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    const QColor resting = link->palette().color(QPalette::WindowText);
    QVERIFY(resting != QColor(Qt::blue));

    // The enter and leave events are sent directly, without moving the mouse; hovering turns the
    // text blue and leaving restores the resting colour.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QCOMPARE(link->palette().color(QPalette::WindowText), resting);

    QTest::mouseClick(link, Qt::LeftButton);
    // One click must open exactly one URL, the help page.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl("http://127.0.0.1:9/help/")});
}

void TestUnit1::exportWith(DialogScript &script)
{
    // Export's dialogs are answered inside this click, so the script's state can be checked as
    // soon as it returns.
    QTest::mouseClick(m_window->btnExport, Qt::LeftButton);
    QVERIFY2(script.finished(), "every expected dialog was shown and answered");
    QCOMPARE(script.unexpected(), QStringList{});
}

void TestUnit1::emptyListHasNothingToExport_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("empty list") << "";
    // A lone break counts as no line, so it too has nothing to export.
    QTest::newRow("one empty line") << "\n";
}

void TestUnit1::emptyListHasNothingToExport()
{
    QFETCH(QString, list);
    typeText(m_window->Memo1, list);
    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Ok, &seen));
    exportWith(script);
    QCOMPARE(seen.text, QString("没有可导出数据"));
    QCOMPARE(seen.title, QString("Tarvique"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QMessageBox::Ok);
}

void TestUnit1::exportWritesThePhrasesWithoutNumbers_data()
{
    // Export drops each line's leading "N. " and ends every line, the last one too, with CRLF.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("two numbered lines") << "1. a x\n2. a y" << QByteArray("a x\r\na y\r\n");
    // Only the leading number is removed; the later ". " inside the phrase stays.
    QTest::newRow("phrase holding the separator") << "1. a. b x\n" << QByteArray("a. b x\r\n");
    // Two breaks are two empty lines; nothing follows the final break.
    QTest::newRow("two line breaks") << "\n\n" << QByteArray("\r\n\r\n");
    QTest::newRow("typed line kept whole") << "手机价格\n2. a y"
                                           << QByteArray("\xe6\x89\x8b\xe6\x9c\xba\xe4\xbb\xb7\xe6\xa0\xbc\r\na y\r\n");
}

void TestUnit1::exportWritesThePhrasesWithoutNumbers()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, file);
    // A UTF-8 code set makes the expected bytes independent of the machine's locale.
    CodeSet utf8("C.UTF-8");
    QVERIFY(utf8.switched());
    typeText(m_window->Memo1, list);
    QTemporaryDir dir;
    const QString path = dir.filePath("words");
    QString proposed;
    DialogScript script;
    script.then(DialogScript::saveAs(path, &proposed));
    exportWith(script);
    // The dialog must propose the name derived from the system locale and today's date.
    QCOMPARE(proposed, tarvique::proposedExportName(QLocale::system(), QDate::currentDate()));
    QCOMPARE(m_window->sd->nameFilters().constFirst().left(4), QString("*.* "));
    QCOMPARE(readFile(path), file);
    QCOMPARE(m_window->Memo1->toPlainText(), list);
}

void TestUnit1::exportAsksBeforeReplacingAFile_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("OK replaces") << "ok" << true;
    QTest::newRow("Cancel keeps") << "cancel" << false;
    QTest::newRow("Esc keeps") << "escape" << false;
}

void TestUnit1::exportAsksBeforeReplacingAFile()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    // 3000 bytes of 'o', so a partial write or a truncation would show as a different file.
    const QByteArray old(3000, 'o');
    writeFile(path, old);
    typeText(m_window->Edit1, "a");
    typeText(m_window->Memo2, "x\ny");
    clickButtons("1");

    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    // The save dialog takes the path first, then the overwrite question gets the row's answer.
    script.then(answer == "ok"       ? DialogScript::press(QMessageBox::Ok, &seen)
                : answer == "cancel" ? DialogScript::press(QMessageBox::Cancel, &seen)
                                     : DialogScript::pressEscape(&seen));
    exportWith(script);
    QCOMPARE(seen.title, QString("Confirm"));
    // The text is the path followed by the question, trailing blanks included.
    QCOMPARE(seen.text, path + "已存在，是否覆盖？  ");
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(seen.defaultButton, QMessageBox::Ok);
    QCOMPARE(readFile(path), replaced ? QByteArray("a x\r\na y\r\n") : old);
    // Only the target is left in the folder, with no extra file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.txt"});
}

void TestUnit1::cancellingTheSaveDialogWritesNothing()
{
    QTemporaryDir dir;
    // The working folder becomes the empty temporary one, so a file written under a relative name
    // would show up in it.
    QVERIFY(QDir::setCurrent(dir.path()));
    typeText(m_window->Memo1, "1. a x");
    DialogScript script;
    script.then(DialogScript::cancelFileDialog());
    exportWith(script);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

void TestUnit1::exportWritesTheLocaleCodeSet()
{
    CodeSet gbk("zh_CN.GBK");
    // The expected bytes hold only under this code set, so the test is skipped where the locale is
    // missing.
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    typeText(m_window->Edit1, "手机");
    typeText(m_window->Memo2, "价格");
    clickButtons("1");
    QTemporaryDir dir;
    const QString path = dir.filePath("gbk.txt");
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    exportWith(script);
    // The file must hold exactly these bytes: the phrase in the locale's code set, followed by
    // CRLF.
    QCOMPARE(readFile(path), QByteArray("\xca\xd6\xbb\xfa \xbc\xdb\xb8\xf1\r\n"));
}

void TestUnit1::unencodableLineIsNamedAndUtf8Offered_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("Yes saves as UTF-8") << true;
    QTest::newRow("No writes nothing") << false;
}

void TestUnit1::unencodableLineIsNamedAndUtf8Offered()
{
    QFETCH(bool, agree);
    CodeSet gbk("zh_CN.GBK");
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    const QString list = QString::fromUtf8("1. 手机 价格\n2. 手机 \u0E01\u0E02");
    typeText(m_window->Memo1, list);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    writeFile(path, "old");
    MessageSeen overwrite;
    MessageSeen offer;
    DialogScript script;
    // The answers go in the order the dialogs come: save as, replace the old file, then the UTF-8
    // offer.
    script.then(DialogScript::saveAs(path))
        .then(DialogScript::press(QMessageBox::Ok, &overwrite))
        .then(DialogScript::press(agree ? QMessageBox::Yes : QMessageBox::No, &offer));
    exportWith(script);
    QVERIFY2(offer.text.contains("第 2 行"), qPrintable(offer.text));
    QVERIFY(offer.text.contains("GBK"));
    QVERIFY(offer.text.contains("UTF-8"));
    // Yes writes the whole list as UTF-8; No leaves the old file untouched.
    QCOMPARE(readFile(path), agree ? QString::fromUtf8("手机 价格\r\n手机 \u0E01\u0E02\r\n").toUtf8()
                                   : QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.txt"});
}

void TestUnit1::failedExportReportsTheReasonAndKeepsTheList()
{
    // A 64k tmpfs mount needs root. It is made read-only after the old file is written, so
    // replacing that file must fail.
    testsupport::ScratchDisk disk(QStringLiteral("64k"));
    if (!disk.mounted())
        QSKIP("needs root to mount a small tmpfs");
    const QString path = disk.path("list.txt");
    writeFile(path, "old");
    QVERIFY(disk.makeReadOnly());
    typeText(m_window->Memo1, "1. a x\n");
    MessageSeen failure;
    DialogScript script;
    // Save as, OK to replace, then OK on the failure warning, whose text is recorded.
    script.then(DialogScript::saveAs(path))
        .then(DialogScript::press(QMessageBox::Ok))
        .then(DialogScript::press(QMessageBox::Ok, &failure));
    exportWith(script);
    QCOMPARE(failure.icon, QMessageBox::Warning);
    QVERIFY2(failure.text.contains(path), qPrintable(failure.text));
    // The path comes first; the reason is taken from the second line on, and either wording of a
    // read-only failure is accepted.
    const QString reason = failure.text.section(u'\n', 1);
    QVERIFY2(reason.contains("not writable") || reason.contains("Read-only"), qPrintable(reason));
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. a x\n"));
    QCOMPARE(readFile(path), QByteArray("old"));
}

// Starts scheme four on 40 keywords (91,390 lines) and returns once its first chunk is in.
void TestUnit1::startLongRun(QSignalSpy &progress)
{
    QStringList keywords;
    for (int i = 0; i < 40; ++i)
        keywords.append(QStringLiteral("词%1").arg(i));
    m_window->Edit1->setText("主");
    m_window->Memo2->setPlainText(keywords.join(u'\n'));
    QTest::mouseClick(m_window->bsSkinButton4, Qt::LeftButton);
    QVERIFY(m_window->isRunning());
    // The caller makes the spy before this call. Counting from its current size, the wait returns
    // at the first progress change after the click, and the run must still be going so the caller
    // can act in the middle of it.
    const qsizetype before = progress.size();
    QVERIFY(progress.wait(10000));
    QVERIFY(progress.size() > before);
    QVERIFY(m_window->isRunning());
}

void TestUnit1::cancelRestoresTheListExactly_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("escape");
    QTest::newRow("empty list, Esc") << "" << true;
    QTest::newRow("typed line, cancel button") << "手写" << false;
    QTest::newRow("typed line and break, Esc") << "手写\n" << true;
    QTest::newRow("numbered lines, cancel button") << "1. a x\n2. a y" << false;
}

void TestUnit1::cancelRestoresTheListExactly()
{
    QFETCH(QString, list);
    QFETCH(bool, escape);
    typeText(m_window->Memo1, list);
    m_window->activateWindow(); // Esc is the window's shortcut
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    auto *progressBar = m_window->findChild<QProgressBar *>("runProgress");
    QSignalSpy progress(progressBar, &QProgressBar::valueChanged);
    QSignalSpy ended(m_window, &TForm1::runEnded);
    startLongRun(progress);
    // More lines than were typed shows that the first chunk was appended before cancelling.
    QVERIFY(m_window->listLineCount() > tarvique::linesOf(list).size());
    if (escape) {
        m_window->Memo2->setFocus();
        QTest::keyClick(m_window->Memo2, Qt::Key_Escape);
    } else {
        QTest::mouseClick(m_window->findChild<QPushButton *>("cancelRun"), Qt::LeftButton);
    }
    // Cancel ends the run at once: runEnded has already fired by the time the key or click
    // returns.
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_window->isRunning());
    QCOMPARE(m_window->Memo1->toPlainText(), list);

    // A later scheme-one run numbers on from the restored list, as if the cancelled run had never
    // happened.
    m_window->Memo2->setPlainText("x");
    clickButtons("1");
    QCOMPARE(m_window->Memo1->toPlainText(), appendedOneByOne(list, {"主 x"}));
}

void TestUnit1::progressReachesTheTotal()
{
    auto *progressBar = m_window->findChild<QProgressBar *>("runProgress");
    QSignalSpy progress(progressBar, &QProgressBar::valueChanged);
    QSignalSpy ended(m_window, &TForm1::runEnded);
    startLongRun(progress);
    QVERIFY(progressBar->isVisible());
    QVERIFY(ended.wait(60000));
    // A run of 91,390 lines must report progress at least three times, the last at the bar's
    // maximum, and then hide the bar.
    QVERIFY(progress.size() >= 3);
    QCOMPARE(progress.last().constFirst().toInt(), progressBar->maximum());
    QVERIFY(!progressBar->isVisible());
    QCOMPARE(m_window->listLineCount(), 91390);
}

void TestUnit1::nothingElseChangesTheListDuringARun()
{
    auto *progressBar = m_window->findChild<QProgressBar *>("runProgress");
    QSignalSpy progress(progressBar, &QProgressBar::valueChanged);
    QSignalSpy ended(m_window, &TForm1::runEnded);
    startLongRun(progress);
    const QList<QPushButton *> commands{m_window->bsSkinButton1, m_window->bsSkinButton2,
                                        m_window->bsSkinButton3, m_window->bsSkinButton4,
                                        m_window->bsSkinButton5, m_window->btnExport};
    // During the run every command button is disabled, so these clicks must do nothing.
    for (QPushButton *command : commands) {
        QVERIFY(!command->isEnabled());
        QTest::mouseClick(command, Qt::LeftButton);
    }
    m_window->Memo1->setFocus();
    // Typing and Backspace in the list must leave no trace: the final list below must equal an
    // uninterrupted run's.
    typeText(m_window->Memo1, "插入");
    QTest::keyClick(m_window->Memo1, Qt::Key_Backspace);
    typeText(m_window->Memo2, "\n新词"); // the secondary keywords stay editable
    QVERIFY(ended.wait(60000));
    for (QPushButton *command : commands)
        QVERIFY(command->isEnabled());
    QVERIFY(!m_window->Memo1->isReadOnly());
    const QTextDocument *list = m_window->Memo1->document();
    QCOMPARE(m_window->listLineCount(), 91390);
    QCOMPARE(list->firstBlock().text(), QString("1. 主 词0 词1 词2 词3"));
    QCOMPARE(list->lastBlock().text(), QString("91390. 主 词36 词37 词38 词39"));
}

void TestUnit1::statusBarCountsTheListLines()
{
    auto *count = m_window->findChild<QLabel *>("lineCount");
    QVERIFY(count && count->isVisible());
    QCOMPARE(count->text(), QString("共 0 行"));
    // The trailing break does not count, so "a\nb\n" is 2 lines; two backspaces remove the break
    // and "b", leaving 1.
    typeText(m_window->Memo1, "a\nb\n");
    QCOMPARE(count->text(), QString("共 2 行"));
    QTest::keyClick(m_window->Memo1, Qt::Key_Backspace);
    QTest::keyClick(m_window->Memo1, Qt::Key_Backspace);
    QCOMPARE(count->text(), QString("共 1 行"));
    typeText(m_window->Edit1, "a");
    typeText(m_window->Memo2, "x\ny\nz");
    // Scheme two on three keywords adds three lines to the one already there, giving 4.
    clickButtons("2");
    QCOMPARE(count->text(), QString("共 4 行"));
    clickButtons("C");
    QCOMPARE(count->text(), QString("共 0 行"));
}

QString TestUnit1::expectedRun(const QString &list, int keywordCount, int wordsPerPhrase)
{
    QStringList keywords;
    for (int i = 0; i < keywordCount; ++i)
        keywords.append(QStringLiteral("k%1").arg(i));
    QStringList phrases;
    // Every bit mask with wordsPerPhrase bits set picks one combination of k0 to k(N−1). Mask
    // order is not combination order: with four keywords and two per phrase, mask 6 (k1 k2) comes
    // before mask 9 (k0 k3). The phrases are therefore sorted by their keyword lists, which puts
    // them in the order the schemes append.
    for (int mask = 0; mask < (1 << keywordCount); ++mask)
        if (std::popcount(unsigned(mask)) == wordsPerPhrase) {
            QStringList parts{"a"};
            for (int i = 0; i < keywordCount; ++i)
                if (mask & (1 << i))
                    parts.append(keywords[i]);
            phrases.append(parts.join(u' '));
        }
    std::sort(phrases.begin(), phrases.end(), [](const QString &x, const QString &y) {
        return x.split(u' ').mid(1) < y.split(u' ').mid(1);
    });
    // The phrases are then numbered on from list, in the same way the window appends them.
    return appendedOneByOne(list, phrases);
}

void TestUnit1::largeRunAsksFirst_data()
{
    QTest::addColumn<int>("keywordCount");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("added");
    // Scheme two on 5 keywords makes 10 lines, on 6 keywords 15; the threshold is 10.
    QTest::newRow("at the threshold, no question") << 5 << "" << false << true;
    QTest::newRow("above it, cancel") << 6 << "cancel" << true << false;
    QTest::newRow("above it, Esc") << 6 << "escape" << true << false;
    QTest::newRow("above it, into the list anyway") << 6 << "list" << true << true;
}

void TestUnit1::largeRunAsksFirst()
{
    QFETCH(int, keywordCount);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, added);
    // A low threshold keeps the runs small; any run with more lines than this asks first.
    m_window->setLargeRunThreshold(10);
    typeText(m_window->Memo1, "old");
    typeText(m_window->Edit1, "a");
    QStringList keywords;
    for (int i = 0; i < keywordCount; ++i)
        keywords.append(QStringLiteral("k%1").arg(i));
    typeText(m_window->Memo2, keywords.join(u'\n'));
    MessageSeen question;
    DialogScript script;
    if (asked)
        script.then(answer == "list"     ? DialogScript::press(QMessageBox::Ok, &question)
                    : answer == "cancel" ? DialogScript::press(QMessageBox::Cancel, &question)
                                         : DialogScript::pressEscape(&question));
    clickButtons("2");
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), QStringList{});
    if (asked) {
        QVERIFY2(question.text.contains("15"), qPrintable(question.text));
        // The question may either mention writing to a file or offer a Save button, and Save must
        // be its default.
        QVERIFY(question.text.contains("写入文件") || question.buttons.testFlag(QMessageBox::Save));
        QCOMPARE(question.defaultButton, QMessageBox::Save);
    }
    // Only OK, "into the list anyway", appends; the expected lines number on after the typed "old"
    // line, starting at 2.
    QCOMPARE(m_window->Memo1->toPlainText(), added ? expectedRun("old", keywordCount, 2) : QString("old"));
}

void TestUnit1::largeRunStreamedToAFileEqualsItsExport()
{
    CodeSet gbk("zh_CN.GBK");
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    QTemporaryDir dir;
    const QString streamed = dir.filePath("streamed.txt");
    const QString exported = dir.filePath("exported.txt");
    writeFile(streamed, "old file");
    typeText(m_window->Edit1, "手机");
    // The blank line is skipped, leaving six keywords; scheme three then makes C(6,3) = 20 lines,
    // above the threshold of 10.
    typeText(m_window->Memo2, "价格\n \n品牌\n评测\n型号\n报价\n参数");
    typeText(m_window->Memo1, "1. kept");

    m_window->setLargeRunThreshold(10);
    {
        DialogScript stream;
        // Save picks streaming, the save dialog takes the path, and OK replaces the existing file.
        stream.then(DialogScript::press(QMessageBox::Save))
            .then(DialogScript::saveAs(streamed))
            .then(DialogScript::press(QMessageBox::Ok));
        clickButtons("3");
        QVERIFY(stream.finished());
        QCOMPARE(stream.unexpected(), QStringList{});
    }
    // Streaming writes only to the file; the list keeps its one line.
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. kept"));

    // At 1000 the same run goes into the cleared list without a question, and its export must
    // match the streamed file byte for byte.
    m_window->setLargeRunThreshold(1000);
    clickButtons("C3");
    DialogScript exportScript;
    exportScript.then(DialogScript::saveAs(exported));
    exportWith(exportScript);
    QCOMPARE(readFile(streamed), readFile(exported));
    QCOMPARE(readFile(streamed).count("\r\n"), 20);
    QVERIFY(readFile(streamed).startsWith("\xca\xd6\xbb\xfa \xbc\xdb\xb8\xf1 "));
    // Only the two files exist, so streaming left nothing else behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"exported.txt", "streamed.txt"}));
}

void TestUnit1::streamedKeywordOutsideTheCodeSetOffersUtf8()
{
    CodeSet gbk("zh_CN.GBK");
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath("streamed.txt");
    typeText(m_window->Edit1, "手机");
    typeText(m_window->Memo2, QString::fromUtf8("价格\n\u0E01\u0E02\n品牌"));
    // With a threshold of 1, the three pairs from three keywords are enough to trigger the
    // question.
    m_window->setLargeRunThreshold(1);

    MessageSeen offer;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Save))
        .then(DialogScript::saveAs(path))
        .then(DialogScript::press(QMessageBox::Yes, &offer));
    clickButtons("2");
    QVERIFY(script.finished());
    // The offer names the keyword the code set cannot hold, not a line number.
    QVERIFY2(offer.text.contains(QString::fromUtf8("副关键词“\u0E01\u0E02”")), qPrintable(offer.text));
    // Every line of the file, in scheme order, is written as UTF-8.
    QCOMPARE(readFile(path), QString::fromUtf8("手机 价格 \u0E01\u0E02\r\n手机 价格 品牌\r\n"
                                               "手机 \u0E01\u0E02 品牌\r\n").toUtf8());
}

QTEST_MAIN(TestUnit1)
#include "tst_Unit1.moc"

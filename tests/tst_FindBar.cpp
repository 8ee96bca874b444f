#include "FindBar.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

using namespace testsupport;

namespace {

// Enough to count every hit of the large list, however busy the machine.
constexpr int kCountPatienceMs = 60000;

QString countOf(FindBar *bar)
{
    return bar->findChild<QLabel *>(QStringLiteral("findCount"))->text();
}

QLineEdit *textOf(FindBar *bar)
{
    return bar->findChild<QLineEdit *>(QStringLiteral("findText"));
}

void click(FindBar *bar, const char *button)
{
    QTest::mouseClick(bar->findChild<QToolButton *>(QLatin1String(button)), Qt::LeftButton);
}

bool waitForCount(FindBar *bar)
{
    QSignalSpy counted(bar, &FindBar::counted);
    return !bar->isCounting() || counted.wait(kCountPatienceMs);
}

// The line (from 0) the box's selection is on, and the selection.
QPair<int, QString> selectionOf(TextBox *box)
{
    const QTextCursor cursor = box->textCursor();
    return {cursor.block().blockNumber(), cursor.selectedText()};
}

} // namespace

class TestFindBar : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup() { m_window.close(); }

    void hitsInTurnWrappingAround_data();
    void hitsInTurnWrappingAround();
    void escapeClosesTheBar();
    void typingInTheBoxUpdatesTheCount();
    void nothingFound();
    void largeList();
    void textChangedWhileCopying_data();
    void textChangedWhileCopying();

private:
    // Ctrl+F in the box, then the text typed into the bar; the bar once it has counted.
    FindBar *findIn(TextBox *box, const QString &text);

    WindowFixture m_window;
};

void TestFindBar::init()
{
    m_window.create();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

FindBar *TestFindBar::findIn(TextBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
    auto *bar = m_window->findChild<FindBar *>(box->objectName() + QStringLiteral("Find"));
    if (!bar || !bar->isVisible() || !textOf(bar)->hasFocus())
        return nullptr;
    QTest::keyClicks(textOf(bar), text);
    return waitForCount(bar) ? bar : nullptr;
}

void TestFindBar::hitsInTurnWrappingAround_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("关键词列表") << "Memo1";
    QTest::newRow("副关键词") << "Memo2";
}

// Latin case counts: "AB" is not a hit for "ab", as 整理 keeps the two apart.
void TestFindBar::hitsInTurnWrappingAround()
{
    QFETCH(QString, box);
    auto *text = m_window->findChild<TextBox *>(box);
    text->setPlainText(QStringLiteral("1. ab 红\n2. cd\n3. ab ab\n4. AB\n"));
    FindBar *bar = findIn(text, QStringLiteral("ab"));
    QVERIFY(bar);
    QCOMPARE(selectionOf(text), qMakePair(0, QStringLiteral("ab")));
    QCOMPARE(countOf(bar), QStringLiteral("第 1 个，共 3 个"));
    const int expectedLines[] = {2, 2, 0, 2};
    const QString expectedCounts[] = {QStringLiteral("第 2 个，共 3 个"), QStringLiteral("第 3 个，共 3 个"),
                                      QStringLiteral("第 1 个，共 3 个"), QStringLiteral("第 3 个，共 3 个")};
    const char *buttons[] = {"findNext", "findNext", "findNext", "findPrevious"};
    for (int step = 0; step < 4; ++step) {
        click(bar, buttons[step]);
        QCOMPARE(selectionOf(text).first, expectedLines[step]);
        QCOMPARE(countOf(bar), expectedCounts[step]);
    }
    QTest::keyClick(textOf(bar), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(countOf(bar), QStringLiteral("第 2 个，共 3 个"));
    QTest::keyClick(textOf(bar), Qt::Key_Return);
    QCOMPARE(countOf(bar), QStringLiteral("第 3 个，共 3 个"));
}

void TestFindBar::escapeClosesTheBar()
{
    TextBox *list = m_window->Memo1;
    list->setPlainText(QStringLiteral("1. ab\n"));
    FindBar *bar = findIn(list, QStringLiteral("ab"));
    QVERIFY(bar);
    QTest::keyClick(textOf(bar), Qt::Key_Escape);
    QVERIFY(bar->isHidden());
    QVERIFY(list->hasFocus());
    QCOMPARE(selectionOf(list), qMakePair(0, QStringLiteral("ab")));
}

void TestFindBar::typingInTheBoxUpdatesTheCount()
{
    TextBox *list = m_window->Memo1;
    list->setPlainText(QStringLiteral("1. ab\n2. ab"));
    FindBar *bar = findIn(list, QStringLiteral("ab"));
    QVERIFY(bar);
    QCOMPARE(countOf(bar), QStringLiteral("第 1 个，共 2 个"));
    list->moveCursor(QTextCursor::End);
    QTest::keyClicks(list, QStringLiteral(" ab"));
    QVERIFY(waitForCount(bar));
    QCOMPARE(countOf(bar), QStringLiteral("共 3 个"));
    click(bar, "findNext");
    QCOMPARE(countOf(bar), QStringLiteral("第 1 个，共 3 个"));
}

void TestFindBar::nothingFound()
{
    TextBox *list = m_window->Memo1;
    list->setPlainText(QStringLiteral("1. ab\n"));
    FindBar *bar = findIn(list, QStringLiteral("x"));
    QVERIFY(bar);
    QCOMPARE(countOf(bar), QStringLiteral("没有找到"));
    QVERIFY(!list->textCursor().hasSelection());
}

// A list as long as scheme four makes of 70 keywords: "kw12345" is line 12345 and lines
// 123450 to 123459.
void TestFindBar::largeList()
{
    QStringList lines;
    for (int line = 1; line <= 900'000; ++line)
        lines.append(QStringLiteral("%1. 手机 kw%1").arg(line));
    TextBox *list = m_window->Memo1;
    list->setPlainText(lines.join(u'\n'));
    lines.clear();
    FindBar *bar = findIn(list, QStringLiteral("kw12345"));
    QVERIFY(bar);
    QCOMPARE(selectionOf(list), qMakePair(12344, QStringLiteral("kw12345")));
    QCOMPARE(countOf(bar), QStringLiteral("第 1 个，共 11 个"));
    click(bar, "findNext");
    QCOMPARE(selectionOf(list).first, 123449);
    click(bar, "findPrevious");
    click(bar, "findPrevious");
    QCOMPARE(selectionOf(list).first, 123458);
    QCOMPARE(countOf(bar), QStringLiteral("第 11 个，共 11 个"));
}

void TestFindBar::textChangedWhileCopying_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("replaced") << "replaced";
    QTest::newRow("undone") << "undone";
}

// The bar copies a long list in pieces; the list changes meanwhile: what it finds and counts
// is the new text, not what it had copied of the old.
void TestFindBar::textChangedWhileCopying()
{
    QFETCH(QString, change);
    QStringList lines;
    for (int line = 1; line <= 200'000; ++line)
        lines.append(QStringLiteral("%1. 手机 kw%1").arg(line));
    TextBox *list = m_window->Memo1;
    list->setPlainText(QStringLiteral("1. kw7 kw7\n2. kw7"));
    if (change == "replaced")
        list->setPlainText(lines.join(u'\n'));
    else
        list->replaceText(lines.join(u'\n'));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    auto *bar = m_window->findChild<FindBar *>(QStringLiteral("Memo1Find"));
    QVERIFY(bar && bar->isCounting());
    QCoreApplication::processEvents();
    QVERIFY(bar->isCounting());
    if (change == "replaced")
        list->setPlainText(QStringLiteral("1. kw7 kw7\n2. kw7"));
    else
        list->undoStep();
    QCOMPARE(list->toPlainText(), QStringLiteral("1. kw7 kw7\n2. kw7"));
    QTest::keyClicks(textOf(bar), QStringLiteral("kw7"));
    QVERIFY(waitForCount(bar));
    QCOMPARE(selectionOf(list), qMakePair(0, QStringLiteral("kw7")));
    QCOMPARE(countOf(bar), QStringLiteral("第 1 个，共 3 个"));
    click(bar, "findPrevious");
    QCOMPARE(selectionOf(list).first, 1);
    QCOMPARE(countOf(bar), QStringLiteral("第 3 个，共 3 个"));
}

QTEST_MAIN(TestFindBar)
#include "tst_FindBar.moc"

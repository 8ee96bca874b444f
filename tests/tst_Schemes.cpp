/*
 * Fills the main keyword, the keyword box and the list by simulated typing, presses scheme and
 * clear buttons through the fixture, and compares the list's plain text. Button N adds one line
 * for each way of choosing N keywords in their given order. Each line holds the main keyword and
 * the chosen keywords, separated by single spaces. A phrase fills a trailing empty line, or
 * otherwise starts a new line, and takes the number of the line it lands on. The second test
 * checks this rule against appendedOneByOne and bruteForcePhrases, and the last test checks that a
 * long line scrolls instead of wrapping.
 */
#include "PhraseOracle.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace testsupport;

// The scheme buttons: which phrases they add to the list, in which order, how numbered.
class TestSchemes : public QObject
{
    Q_OBJECT

public:
    // Process-wide setup runs before QTest creates the application.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    // Each test gets a window opened here and closed again in cleanup.
    void init() { QVERIFY(m_window.open()); }
    void cleanup() { m_window.close(); }

    void schemeButtonsBuildTheList_data();
    void schemeButtonsBuildTheList();
    void listMatchesLineByLineAppending_data();
    void listMatchesLineByLineAppending();
    void keywordWiderThanTheBoxesStaysOneLine();

private:
    WindowFixture m_window;
};

void TestSchemes::schemeButtonsBuildTheList_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("list");
    // Each character in clicks presses a button in order: a digit presses that scheme, and C
    // presses clear.
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("expected");

    QTest::newRow("scheme one") << "a"
                                << "x\ny\nz"
                                << ""
                                << "1"
                                << "1. a x\n2. a y\n3. a z";
    QTest::newRow("scheme two") << "a"
                                << "x\ny\nz"
                                << ""
                                << "2"
                                << "1. a x y\n2. a x z\n3. a y z";
    // Scheme three on four keywords gives C(4,3) = 4 lines in combination order.
    QTest::newRow("third button runs scheme three") << "a"
                                                    << "w\nx\ny\nz"
                                                    << ""
                                                    << "3"
                                                    << "1. a w x y\n2. a w x z\n3. a w y z\n4. a x y z";
    QTest::newRow("fourth button runs scheme four")
        << "a"
        << "v\nw\nx\ny\nz"
        << ""
        << "4"
        << "1. a v w x y\n2. a v w x z\n3. a v w y z\n4. a v x y z\n5. a w x y z";
    QTest::newRow("empty keywords add nothing") << "a"
                                                << ""
                                                << ""
                                                << "1234"
                                                << "";
    // Scheme four needs at least four keywords; with three there is no combination, so the list
    // stays empty.
    QTest::newRow("too few keywords add nothing") << "a"
                                                  << "x\ny\nz"
                                                  << ""
                                                  << "4"
                                                  << "";
    QTest::newRow("one blank line is skipped") << "a"
                                               << "x\n \nz"
                                               << ""
                                               << "2"
                                               << "1. a x z";
    QTest::newRow("empty lines are skipped") << "a"
                                             << "\nx\n\nz\n"
                                             << ""
                                             << "2"
                                             << "1. a x z";
    // An empty main keyword still leaves its separating space, which gives two spaces after the
    // number.
    QTest::newRow("empty main keyword") << ""
                                        << "x"
                                        << ""
                                        << "1"
                                        << "1.  x";
    // Unlike the one-space line above, a line of two spaces is kept as a keyword, and so is a tab.
    QTest::newRow("two blanks are a keyword") << "a"
                                              << "  "
                                              << ""
                                              << "1"
                                              << "1. a   ";
    QTest::newRow("a tab is a keyword") << "a"
                                        << "\t"
                                        << ""
                                        << "1"
                                        << "1. a \t";
    // Two equal keywords still form their one pair.
    QTest::newRow("duplicates are not merged") << "a"
                                               << "x\nx"
                                               << ""
                                               << "2"
                                               << "1. a x x";
    QTest::newRow("numbering continues across schemes")
        << "a"
        << "x\ny\nz"
        << ""
        << "12"
        << "1. a x\n2. a y\n3. a z\n4. a x y\n5. a x z\n6. a y z";
    // C empties the list between the runs, so the second run numbers from 1 again.
    QTest::newRow("clear restarts numbering") << "a"
                                              << "x\ny"
                                              << ""
                                              << "1C1"
                                              << "1. a x\n2. a y";
    QTest::newRow("clear on its own") << "a"
                                      << "x"
                                      << "typed\nlines"
                                      << "C"
                                      << "";
    // The leading space of the third keyword is kept, which gives a double space before it in each
    // phrase.
    QTest::newRow("chinese keywords") << "手机"
                                      << "价格\n品牌\n 评测"
                                      << ""
                                      << "2"
                                      << "1. 手机 价格 品牌\n2. 手机 价格  评测\n3. 手机 品牌  评测";
    QTest::newRow("typed list without final break") << "a"
                                                    << "x"
                                                    << "my line"
                                                    << "1"
                                                    << "my line\n2. a x";
    QTest::newRow("typed list with final break") << "a"
                                                 << "x"
                                                 << "my line\n"
                                                 << "1"
                                                 << "my line\n2. a x";
    // "\n\n" is three empty lines, so the phrase fills the third and is numbered 3.
    QTest::newRow("list of two line breaks") << "a"
                                             << "x"
                                             << "\n\n"
                                             << "1"
                                             << "\n\n3. a x";
    QTest::newRow("typed numbered lines count") << "a"
                                                << "x\ny"
                                                << "1. old\n2. old\n"
                                                << "1"
                                                << "1. old\n2. old\n3. a x\n4. a y";
}

void TestSchemes::schemeButtonsBuildTheList()
{
    QFETCH(QString, main);
    QFETCH(QString, keywords);
    QFETCH(QString, list);
    QFETCH(QString, clicks);
    QFETCH(QString, expected);

    typeText(m_window->Edit1, main);
    typeText(m_window->Memo2, keywords);
    typeText(m_window->Memo1, list);
    // Reading the boxes back makes sure the typing put exactly the row's text into them.
    QCOMPARE(m_window->Memo2->toPlainText(), keywords);
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    QVERIFY(m_window.clickButtons(clicks));
    QCOMPARE(m_window->Memo1->toPlainText(), expected);
}

void TestSchemes::listMatchesLineByLineAppending_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("keywordCount");
    QTest::addColumn<int>("wordsPerPhrase");
    QTest::newRow("empty") << "" << 6 << 3;
    QTest::newRow("one typed line") << "手写" << 6 << 3;
    QTest::newRow("typed line and break") << "手写\n" << 6 << 3;
    QTest::newRow("empty lines only") << "\n\n\n" << 6 << 3;
    QTest::newRow("mixed") << "1. a\nfree text\n\n7. b x" << 6 << 3;
    // 22 keywords four at a time give C(22,4) = 7,315 lines.
    QTest::newRow("a run of many chunks") << "手写" << 22 << 4;
}

void TestSchemes::listMatchesLineByLineAppending()
{
    QFETCH(QString, list);
    QFETCH(int, keywordCount);
    QFETCH(int, wordsPerPhrase);
    const QStringList keywords = numberedKeywords("价格", keywordCount);
    typeText(m_window->Memo1, list);
    m_window.enterKeywords("主", keywords);
    // The scheme button's number equals the words per phrase, so that digit picks the scheme.
    QVERIFY(m_window.clickButtons(QString::number(wordsPerPhrase)));
    QCOMPARE(m_window->Memo1->toPlainText(),
             appendedOneByOne(list, bruteForcePhrases("主", keywords, wordsPerPhrase)));
}

void TestSchemes::keywordWiderThanTheBoxesStaysOneLine()
{
    // 200 wide characters are more than either box can show in its width.
    const QString wide(200, u'字');
    typeText(m_window->Edit1, "a");
    typeText(m_window->Memo2, wide);
    QVERIFY(m_window.clickButtons("1"));
    QCOMPARE(m_window->Memo1->toPlainText(), "1. a " + wide);
    for (QPlainTextEdit *box : {m_window->Memo2, m_window->Memo1}) {
        const QTextBlock line = box->document()->firstBlock();
        // Lays out the first block now, so lineCount reflects the box's current width.
        qobject_cast<QPlainTextDocumentLayout *>(box->document()->documentLayout())->ensureBlockLayout(line);
        // A single layout line means the text was not wrapped.
        QCOMPARE(line.layout()->lineCount(), 1);
        QTRY_VERIFY(box->horizontalScrollBar()->maximum() > 0); // the rest is a scroll away
    }
}

QTEST_MAIN(TestSchemes)
#include "tst_Schemes.moc"

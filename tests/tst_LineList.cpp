/*
 * Table-driven checks of three text rules: how a text box's contents split into lines, which of
 * those lines count as keywords, and how a leading "N. " number is taken off a line. Each rule has
 * a _data slot that fills rows of input and expected output, and a slot that QTest runs once per
 * row. That slot fetches the row's columns by name and compares them with the result of the free
 * function under test.
 */
#include "core/LineList.h"
#include "core/NumberedLine.h"

#include <QTest>

using namespace tarvique;

class TestLineList : public QObject
{
    Q_OBJECT

private slots:
    void linesFollowTheTextBoxRules_data();
    void linesFollowTheTextBoxRules();
    void blankLinesNeverBecomeKeywords_data();
    void blankLinesNeverBecomeKeywords();
    void phraseIsTheLineWithoutItsLeadingNumber_data();
    void phraseIsTheLineWithoutItsLeadingNumber();
};

// The last line break ends the last line rather than starting a new one. So "a\n" is one line,
// while "\n\n" is two empty lines; blanks and tabs stay exactly as typed.
void TestLineList::linesFollowTheTextBoxRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty box") << "" << QStringList{};
    QTest::newRow("one line") << "a" << QStringList{"a"};
    QTest::newRow("final break is not a line") << "a\n" << QStringList{"a"};
    QTest::newRow("two breaks are two empty lines") << "\n\n" << QStringList{"", ""};
    QTest::newRow("inner empty line kept") << "a\n\nb" << QStringList{"a", "", "b"};
    QTest::newRow("blanks and tabs verbatim") << " a \n\t" << QStringList{" a ", "\t"};
}

void TestLineList::linesFollowTheTextBoxRules()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(linesOf(text), lines);
}

// A line is dropped only when it is empty or exactly one blank. Two blanks or a lone tab are kept,
// and so are duplicates, in their order and with their blanks untrimmed.
void TestLineList::blankLinesNeverBecomeKeywords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one blank is blank") << "x\n \nz" << QStringList{"x", "z"};
    QTest::newRow("empty lines skipped") << "\nx\n\n\nz\n" << QStringList{"x", "z"};
    QTest::newRow("two blanks are a keyword") << "  " << QStringList{"  "};
    QTest::newRow("a tab is a keyword") << "\t" << QStringList{"\t"};
    QTest::newRow("duplicates kept in order") << "y\nx\ny" << QStringList{"y", "x", "y"};
    QTest::newRow("chinese verbatim") << QString("价格\n 品牌 ") << QStringList{"价格", " 品牌 "};
}

void TestLineList::blankLinesNeverBecomeKeywords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keywords);
    QCOMPARE(keywordsOf(text), keywords);
}

// A line counts as numbered only when it starts with ASCII digits, with no leading zero and not
// zero itself, followed by a dot and a blank. Only that one blank goes, so "1.  x" leaves " x".
// Only the first number is taken off: "4. 5. x" gives "5. x". Every other line comes back whole as
// its own phrase.
void TestLineList::phraseIsTheLineWithoutItsLeadingNumber_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("numbered") << "12. a x"
                              << "a x" << true;
    QTest::newRow("numbered, Chinese") << "12. 北京 鲜花"
                                       << "北京 鲜花" << true;
    QTest::newRow("phrase holding separator") << "3. a. b. c"
                                              << "a. b. c" << true;
    QTest::newRow("phrase holding a number and separator") << "4. 5. x"
                                                           << "5. x" << true;
    QTest::newRow("empty phrase") << "7. "
                                  << "" << true;
    QTest::newRow("empty phrase after a long number") << "12. "
                                                      << "" << true;
    QTest::newRow("empty main keyword") << "1.  x"
                                        << " x" << true;
    // Twenty-four digits still count as a number, so the prefix must not be read by converting it
    // into a 64-bit integer.
    QTest::newRow("a number past 64 bits") << "123456789012345678901234. x"
                                           << "x" << true;
    QTest::newRow("typed line kept whole") << "手机价格"
                                           << "手机价格" << false;
    QTest::newRow("empty line") << ""
                                << "" << false;
    QTest::newRow("dot without blank") << "1.a"
                                       << "1.a" << false;
    QTest::newRow("dot without blank, longer number") << "12.x"
                                                      << "12.x" << false;
    QTest::newRow("title with a dot") << "Dr. Who"
                                      << "Dr. Who" << false;
    QTest::newRow("another title with a dot") << "Mr. Who"
                                              << "Mr. Who" << false;
    QTest::newRow("abbreviation then words") << "St. Louis hotels"
                                             << "St. Louis hotels" << false;
    QTest::newRow("decimal before the separator") << "3.5. x"
                                                  << "3.5. x" << false;
    QTest::newRow("leading zeros") << "007. x"
                                   << "007. x" << false;
    QTest::newRow("one leading zero") << "01. x"
                                      << "01. x" << false;
    QTest::newRow("zero") << "0. x"
                          << "0. x" << false;
    QTest::newRow("blank before the number") << " 12. x"
                                             << " 12. x" << false;
    QTest::newRow("blank before the dot") << "12 . x"
                                          << "12 . x" << false;
    QTest::newRow("number inside the line") << "a 12. x"
                                            << "a 12. x" << false;
    // Only ASCII digits count; full-width digits leave the line unnumbered.
    QTest::newRow("full-width digits") << "１２. x"
                                       << "１２. x" << false;
    QTest::newRow("separator alone") << ". x"
                                     << ". x" << false;
    QTest::newRow("number and dot at the end") << "12."
                                               << "12." << false;
}

// Both checks run on the same row, so the phrase and the flag must agree: an unnumbered line gives
// back the line itself.
void TestLineList::phraseIsTheLineWithoutItsLeadingNumber()
{
    QFETCH(QString, line);
    QFETCH(QString, phrase);
    QFETCH(bool, numbered);
    QCOMPARE(phraseOf(line).toString(), phrase);
    QCOMPARE(isNumberedLine(line), numbered);
}

// QTEST_APPLESS_MAIN builds no application object, so these rules are tested without any widget.
QTEST_APPLESS_MAIN(TestLineList)
#include "tst_LineList.moc"

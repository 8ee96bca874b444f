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
    void phraseIsWhatFollowsTheFirstNumberSeparator_data();
    void phraseIsWhatFollowsTheFirstNumberSeparator();
};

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

void TestLineList::phraseIsWhatFollowsTheFirstNumberSeparator_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("numbered") << "12. a x" << "a x";
    QTest::newRow("phrase holding separator") << "3. a. b. c" << "a. b. c";
    QTest::newRow("empty phrase") << "7. " << "";
    QTest::newRow("empty main keyword") << "1.  x" << " x";
    QTest::newRow("typed line kept whole") << "手机价格" << "手机价格";
    QTest::newRow("empty line") << "" << "";
    QTest::newRow("dot without blank") << "1.a" << "1.a";
}

void TestLineList::phraseIsWhatFollowsTheFirstNumberSeparator()
{
    QFETCH(QString, line);
    QFETCH(QString, phrase);
    QCOMPARE(phraseOf(line).toString(), phrase);
}

QTEST_APPLESS_MAIN(TestLineList)
#include "tst_LineList.moc"

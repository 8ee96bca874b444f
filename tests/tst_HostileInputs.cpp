#include "CodeSet.h"
#include "DialogScript.h"
#include "Files.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace testsupport;

namespace {

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Draws the widget before returning. repaint() alone does not always: in a window that
// composes through OpenGL, as the web panes make this one, Qt turns a repaint() within a
// frame of the last one into an update left to the event loop.
bool paintNow(QWidget *widget)
{
    const PaintCounter counter(widget);
    widget->repaint();
    return QTest::qWaitFor([&counter] { return counter.paints > 0; });
}

} // namespace

// What the most demanding user and an attacker type: counts beyond any computer, lists
// beyond the text box, line breaks where one line belongs, text no encoding holds. The
// window must answer at once, say why, and keep the list and the files intact.
class TestHostileInputs : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init() { QVERIFY(m_window.open()); }
    void cleanup() { m_window.close(); }

    void impossibleRunsAreRefusedAtOnce_data();
    void impossibleRunsAreRefusedAtOnce();
    void runsBeyondTheListGoOnlyToAFile();
    void runsBeyondTheDiskAreRefused();
    void mainKeywordIsOneLine_data();
    void mainKeywordIsOneLine();
    void mainKeywordTakesLongText();
    void lineSeparatorsAreLineBreaksInTheList();
    void textNotEvenUtf8HoldsIsNotSavedSilently();
    void longLinesKeepTheirGlyphsOnlyWhileInView();
    void longLinesComeIntoViewOneAStep();

private:
    void keywords(int count, const QString &mainKeyword = QStringLiteral("手机"));

    WindowFixture m_window;
};

void TestHostileInputs::keywords(int count, const QString &mainKeyword)
{
    QStringList words;
    words.reserve(count);
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("词%1").arg(i));
    m_window.enterKeywords(mainKeyword, words);
}

void TestHostileInputs::impossibleRunsAreRefusedAtOnce_data()
{
    QTest::addColumn<int>("keywordCount");
    QTest::addColumn<QString>("message");
    QTest::newRow("200,000 keywords") << 200'000 << "组合数量过大：约 6.7×10^19 行，无法生成。";
    QTest::newRow("60,000 keywords") << 60'000 << "组合数量过大：约 5.4×10^17 行，无法生成。";
}

void TestHostileInputs::impossibleRunsAreRefusedAtOnce()
{
    QFETCH(int, keywordCount);
    QFETCH(QString, message);
    keywords(keywordCount);
    m_window->Memo1->setPlainText("1. kept");
    MessageSeen refusal;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Ok, &refusal));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(m_window->bsSkinButton4, Qt::LeftButton);
    QVERIFY2(clock.elapsed() < 10'000, "the window answers at once");
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(refusal.text, message);
    QCOMPARE(refusal.icon, QMessageBox::Warning);
    QVERIFY(!m_window->isRunning());
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. kept"));
}

// 70,000 keywords after a main keyword of 20,000 characters: 1.4 billion characters, past
// what the list holds, though only 70,000 lines.
void TestHostileInputs::runsBeyondTheListGoOnlyToAFile()
{
    keywords(70'000, QString(20'000, u'长'));
    MessageSeen question;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Cancel, &question));
    QTest::mouseClick(m_window->bsSkinButton1, Qt::LeftButton);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(question.buttons, QMessageBox::Save | QMessageBox::Cancel);
    QVERIFY2(question.text.contains("只能直接写入文本文件"), qPrintable(question.text));
    QVERIFY(!m_window->isRunning());
    QCOMPARE(m_window->listLineCount(), 0);
}

// Scheme four on 2,000 keywords would write some 20 TB: no disk takes that.
void TestHostileInputs::runsBeyondTheDiskAreRefused()
{
    keywords(2000);
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.txt");
    MessageSeen refusal;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Save))
        .then(DialogScript::saveAs(path))
        .then(DialogScript::press(QMessageBox::Ok, &refusal));
    QTest::mouseClick(m_window->bsSkinButton4, Qt::LeftButton);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QVERIFY2(refusal.text.contains("无法写入") && refusal.text.contains(path), qPrintable(refusal.text));
    QVERIFY(!m_window->isRunning());
    QCOMPARE(entriesOf(dir.path()), QStringList{});
}

void TestHostileInputs::mainKeywordIsOneLine_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("kept");
    QTest::newRow("spreadsheet cell's CR LF") << "kw\r\n"
                                              << "kw";
    QTest::newRow("line feed") << "kw\n"
                               << "kw";
    QTest::newRow("inner CR LF") << "北京\r\nSEO"
                                 << "北京 SEO";
    QTest::newRow("inner line and paragraph separators") << QString::fromUtf16(u"a\u2028b\u2029c") << "a b c";
    QTest::newRow("a run of breaks") << "a\r\n\r\n\nb"
                                     << "a b";
    QTest::newRow("leading break") << "\nkw"
                                   << "kw";
}

void TestHostileInputs::mainKeywordIsOneLine()
{
    QFETCH(QString, entered);
    QFETCH(QString, kept);
    m_window->Edit1->setText(entered);
    QCOMPARE(m_window->Edit1->text(), kept);

    // Pasted, as from a spreadsheet's cell.
    m_window->Edit1->clear();
    QApplication::clipboard()->setText(entered);
    m_window->Edit1->setFocus();
    m_window->Edit1->paste();
    QCOMPARE(m_window->Edit1->text(), kept);

    m_window->Memo2->setPlainText("x\ny");
    QVERIFY(m_window.clickButtons("1"));
    QCOMPARE(m_window->Memo1->toPlainText(), "1. " + kept + " x\n2. " + kept + " y");
    QCOMPARE(m_window->listLineCount(), 2);
}

void TestHostileInputs::mainKeywordTakesLongText()
{
    const QString longText(40'000, u'长');
    m_window->Edit1->setText(longText);
    QCOMPARE(m_window->Edit1->text().size(), longText.size());
    m_window->Edit1->clear();
    typeText(m_window->Edit1, longText);
    QCOMPARE(m_window->Edit1->text(), longText);
}

// Shift+Return or a pasted U+2028 would make a line that the count takes as one and the
// export as two; in the list they are line breaks like any other.
void TestHostileInputs::lineSeparatorsAreLineBreaksInTheList()
{
    QPlainTextEdit *list = m_window->Memo1;
    list->setFocus();
    typeText(list, "1. a x");
    QTest::keyClick(list, Qt::Key_Return, Qt::ShiftModifier);
    typeText(list, "2. a y");
    QCOMPARE(list->document()->blockCount(), 2);
    QCOMPARE(m_window->listLineCount(), 2);

    list->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QString::fromUtf16(u"\n3. a z\u20284. b\r\n5. c\u2029"));
    list->paste();
    QApplication::clipboard()->clear();
    QCOMPARE(list->toPlainText(), QString("1. a x\n2. a y\n3. a z\n4. b\n5. c\n"));
    QCOMPARE(m_window->listLineCount(), 5);
    for (QTextBlock block = list->document()->begin(); block.isValid(); block = block.next())
        QVERIFY2(!block.text().contains(QChar::LineSeparator), qPrintable(block.text()));
}

// A lone half of a surrogate pair: GBK cannot hold it, and neither can UTF-8.
void TestHostileInputs::textNotEvenUtf8HoldsIsNotSavedSilently()
{
    CodeSet gbk("zh_CN.GBK");
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    m_window->Memo1->setPlainText(QStringLiteral("1. 手机\n2. ") + QChar(0xD800));
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    QVERIFY(writeFile(path, "old"));
    MessageSeen failure;
    DialogScript script;
    script.then(DialogScript::saveAs(path))
        .then(DialogScript::press(QMessageBox::Ok))
        .then(DialogScript::press(QMessageBox::Yes))
        .then(DialogScript::press(QMessageBox::Ok, &failure));
    QVERIFY(m_window.exportWith(script));
    QVERIFY2(failure.text.contains("第 2 行") && failure.text.contains("UTF-8 也无法保存"),
             qPrintable(failure.text));
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"list.txt"});
}

// Long lines in view are not shaped anew for every paint; the ones scrolled away let their
// glyphs go, and the text stays the user's, whole.
void TestHostileInputs::longLinesKeepTheirGlyphsOnlyWhileInView()
{
    TextBox *list = m_window->Memo1;
    const QString longLine(TextBox::longLineLength + 1, u'长');
    QStringList lines{longLine};
    for (int i = 0; i < 200; ++i)
        lines.append(QStringLiteral("%1. 手机 词").arg(i + 2));
    lines.append(longLine);
    const QString text = lines.join(u'\n');
    list->setPlainText(text);
    const auto keepsGlyphs = [list](int blockNumber) {
        return list->document()->findBlockByNumber(blockNumber).layout()->cacheEnabled();
    };
    QVERIFY(paintNow(list->viewport()));
    QVERIFY(keepsGlyphs(0));
    QVERIFY(!keepsGlyphs(201));

    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QVERIFY(paintNow(list->viewport()));
    QVERIFY(!keepsGlyphs(0));
    QCOMPARE(list->document()->firstBlock().layout()->lineCount(), 0);
    QVERIFY(keepsGlyphs(201));

    list->selectAll();
    list->copy();
    QCOMPARE(QApplication::clipboard()->text(), text);
    QApplication::clipboard()->clear();
    QCOMPARE(list->toPlainText(), text);
}

// Each line landing in view is laid out whole when the list is drawn next: while the list's
// end shows, a run adds one such line a step, not as many as the insert's quick pace allows.
void TestHostileInputs::longLinesComeIntoViewOneAStep()
{
    QPlainTextEdit *list = m_window->Memo1;
    const int rows = list->viewport()->height() / list->fontMetrics().lineSpacing() + 1;
    QStringList words;
    for (int i = 0; i < rows + 4; ++i)
        words.append(QString(70'000, QChar(u'a' + i % 26)));
    m_window.enterKeywords(QStringLiteral("手机"), words);
    // Every step is one insert, and the document the run writes into is the list's.
    QList<int> lineCounts;
    QObject::connect(list, &QPlainTextEdit::textChanged, list,
                     [list, &lineCounts] { lineCounts.append(list->document()->blockCount()); });
    QVERIFY(m_window.clickButtons("1"));
    QCOMPARE(m_window->listLineCount(), rows + 4);
    QVERIFY(lineCounts.size() > rows);
    for (qsizetype at = 1; at < lineCounts.size() && lineCounts.at(at - 1) < rows; ++at)
        QVERIFY2(lineCounts.at(at) - lineCounts.at(at - 1) <= 1,
                 qPrintable(
                     QStringLiteral("%1 lines after %2").arg(lineCounts.at(at)).arg(lineCounts.at(at - 1))));
}

QTEST_MAIN(TestHostileInputs)
#include "tst_HostileInputs.moc"

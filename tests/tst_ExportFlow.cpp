#include "CodeSet.h"
#include "DialogScript.h"
#include "DiskFaults.h"
#include "Files.h"
#include "PhraseOracle.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "core/Export.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace testsupport;

// The export button: the save dialog, the question before replacing a file, the encoding,
// and what the user is told when it cannot be done.
class TestExportFlow : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init() { QVERIFY(m_window.open()); }
    void cleanup() { m_window.close(); }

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
    void failedExportReportsTheReasonAndKeepsTheList_data();
    void failedExportReportsTheReasonAndKeepsTheList();
    void longListIsReadAndWrittenInSteps();

private:
    WindowFixture m_window;
};

void TestExportFlow::emptyListHasNothingToExport_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("empty list") << "";
    QTest::newRow("one empty line") << "\n";
}

void TestExportFlow::emptyListHasNothingToExport()
{
    QFETCH(QString, list);
    typeText(m_window->Memo1, list);
    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Ok, &seen));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(seen.text, QString("没有可导出数据"));
    QCOMPARE(seen.title, QString("Tarvique"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QMessageBox::Ok);
}

void TestExportFlow::exportWritesThePhrasesWithoutNumbers_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("two numbered lines") << "1. a x\n2. a y" << QByteArray("a x\r\na y\r\n");
    QTest::newRow("phrase holding the separator") << "1. a. b x\n" << QByteArray("a. b x\r\n");
    QTest::newRow("two line breaks") << "\n\n" << QByteArray("\r\n\r\n");
    QTest::newRow("typed lines with a dot kept whole")
        << "1. a x\nDr. Who\nSt. Louis hotels\n4. a y\n007. x"
        << QByteArray("a x\r\nDr. Who\r\nSt. Louis hotels\r\na y\r\n007. x\r\n");
    QTest::newRow("typed line kept whole")
        << "手机价格\n2. a y" << QByteArray("\xe6\x89\x8b\xe6\x9c\xba\xe4\xbb\xb7\xe6\xa0\xbc\r\na y\r\n");
}

void TestExportFlow::exportWritesThePhrasesWithoutNumbers()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, file);
    CodeSet utf8("C.UTF-8");
    QVERIFY(utf8.switched());
    typeText(m_window->Memo1, list);
    QTemporaryDir dir;
    const QString path = dir.filePath("words");
    QString proposed;
    DialogScript script;
    script.then(DialogScript::saveAs(path, &proposed));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(proposed, tarvique::proposedExportName(QLocale::system(), QDate::currentDate()));
    QCOMPARE(m_window->sd->nameFilters().constFirst().left(4), QString("*.* "));
    QCOMPARE(readFile(path), file);
    QCOMPARE(m_window->Memo1->toPlainText(), list);
}

void TestExportFlow::exportAsksBeforeReplacingAFile_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("OK replaces") << "ok" << true;
    QTest::newRow("Cancel keeps") << "cancel" << false;
    QTest::newRow("Esc keeps") << "escape" << false;
}

void TestExportFlow::exportAsksBeforeReplacingAFile()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    const QByteArray old(3000, 'o');
    QVERIFY(writeFile(path, old));
    typeText(m_window->Edit1, "a");
    typeText(m_window->Memo2, "x\ny");
    QVERIFY(m_window.clickButtons("1"));

    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::saveAs(path)).then(DialogScript::answerNamed(answer, &seen));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(seen.title, QString("Confirm"));
    QCOMPARE(seen.text, path + "已存在，是否覆盖？  ");
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(seen.defaultButton, QMessageBox::Ok);
    QCOMPARE(readFile(path), replaced ? QByteArray("a x\r\na y\r\n") : old);
    QCOMPARE(entriesOf(dir.path()), QStringList{"list.txt"});
}

void TestExportFlow::cancellingTheSaveDialogWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    typeText(m_window->Memo1, "1. a x");
    DialogScript script;
    script.then(DialogScript::cancelFileDialog());
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(entriesOf(dir.path()), QStringList{});
}

void TestExportFlow::exportWritesTheLocaleCodeSet()
{
    CodeSet gbk("zh_CN.GBK");
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    typeText(m_window->Edit1, "手机");
    typeText(m_window->Memo2, "价格");
    QVERIFY(m_window.clickButtons("1"));
    QTemporaryDir dir;
    const QString path = dir.filePath("gbk.txt");
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(readFile(path), QByteArray("\xca\xd6\xbb\xfa \xbc\xdb\xb8\xf1\r\n"));
}

void TestExportFlow::unencodableLineIsNamedAndUtf8Offered_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("Yes saves as UTF-8") << true;
    QTest::newRow("No writes nothing") << false;
}

void TestExportFlow::unencodableLineIsNamedAndUtf8Offered()
{
    QFETCH(bool, agree);
    CodeSet gbk("zh_CN.GBK");
    if (!gbk.switched())
        QSKIP("the zh_CN.GBK locale is not installed");
    const QString list = QString::fromUtf8("1. 手机 价格\n2. 手机 \u0E01\u0E02");
    typeText(m_window->Memo1, list);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    QVERIFY(writeFile(path, "old"));
    MessageSeen offer;
    DialogScript script;
    script.then(DialogScript::saveAs(path))
        .then(DialogScript::press(QMessageBox::Ok))
        .then(DialogScript::answerNamed(agree ? "yes" : "no", &offer));
    QVERIFY(m_window.exportWith(script));
    QVERIFY2(offer.text.contains("第 2 行"), qPrintable(offer.text));
    QVERIFY(offer.text.contains("GBK"));
    QVERIFY(offer.text.contains("UTF-8"));
    QCOMPARE(readFile(path),
             agree ? QString::fromUtf8("手机 价格\r\n手机 \u0E01\u0E02\r\n").toUtf8() : QByteArray("old"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"list.txt"});
}

void TestExportFlow::failedExportReportsTheReasonAndKeepsTheList_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file larger than the process may write") << "size limit"
                                                            << "File too large";
    // The system's reasons as Qt's Chinese translation words them.
    QTest::newRow("folder does not exist") << "missing folder"
                                           << "此文件或目录不存在";
    QTest::newRow("read-only disk, a tmpfs as root only") << "read-only disk"
                                                          << "不可写入";
}

void TestExportFlow::failedExportReportsTheReasonAndKeepsTheList()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QTemporaryDir ownFolder;
    std::optional<ScratchDisk> disk;
    if (fault == "read-only disk" && !disk.emplace(QStringLiteral("64k")).mounted())
        QSKIP("needs root to mount a small tmpfs");
    const QString folder = disk ? disk->path() : ownFolder.path();
    const bool replacing = fault != "missing folder";
    const QString path = folder + (replacing ? "/list.txt" : "/missing/list.txt");
    if (replacing)
        QVERIFY(writeFile(path, "old"));
    if (disk)
        QVERIFY(disk->makeReadOnly());
    const QString list = numberedLines(QStringList(1000, "手机 价格 品牌"), 1, "\n"); // 22 kB exported
    m_window->Memo1->setPlainText(list);

    MessageSeen failure;
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    if (replacing)
        script.then(DialogScript::press(QMessageBox::Ok));
    script.then(DialogScript::press(QMessageBox::Ok, &failure));
    std::optional<FileSizeLimit> limit;
    if (fault == "size limit")
        QVERIFY(limit.emplace(1024).applied());
    QVERIFY(m_window.exportWith(script));
    limit.reset();

    QCOMPARE(failure.icon, QMessageBox::Warning);
    QVERIFY2(failure.text.contains(path), qPrintable(failure.text));
    QVERIFY2(failure.text.section(u'\n', 1).contains(reason), qPrintable(failure.text));
    QCOMPARE(m_window->Memo1->toPlainText(), list);
    QCOMPARE(readFile(path), replacing ? QByteArray("old") : QByteArray("<no file>"));
    QCOMPARE(entriesOf(folder), replacing ? QStringList{"list.txt"} : QStringList{});
}

// A list too long to copy at once (over 4,000,000 characters) is read in steps, then
// written in the background: the bytes of any export, a no-break space written as a blank.
void TestExportFlow::longListIsReadAndWrittenInSteps()
{
    CodeSet utf8("C.UTF-8");
    QVERIFY(utf8.switched());
    const QStringList phrases = numberedKeywords("手机 价格", 250'000);
    m_window->Memo1->setPlainText(QString("1. a\u00A0b\n") + numberedLines(phrases, 2, "\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    QVERIFY(m_window.exportWith(script));
    QCOMPARE(readFile(path), ("a b\r\n" + phrases.join("\r\n") + "\r\n").toUtf8());
    QCOMPARE(m_window->sbar->currentMessage(), QString("已导出 250,001 行：long.txt"));
}

QTEST_MAIN(TestExportFlow)
#include "tst_ExportFlow.moc"

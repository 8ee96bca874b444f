#include "core/Export.h"
#include "ScratchDisk.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvique;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString bigList()
{
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines.append(QStringLiteral("%1. 手机 价格 品牌 %1").arg(i + 1));
    return lines.join(u'\n');
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void exportTextDropsTheNumbers_data();
    void exportTextDropsTheNumbers();
    void proposedNameFollowsTheShortDate_data();
    void largeExportIsWrittenInPiecesThatJoinUp();
    void proposedNameFollowsTheShortDate();
    void writesExactBytesInTheChosenEncoding_data();
    void writesExactBytesInTheChosenEncoding();
    void unencodableTextIsNeverWrittenAsQuestionMarks();
    void savingReplacesAnOldFileWhole();
    void failedSaveLeavesTheOldFileAlone_data();
    void failedSaveLeavesTheOldFileAlone();
};

void TestExport::exportTextDropsTheNumbers_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("exportText");
    QTest::newRow("empty list") << "" << "";
    QTest::newRow("one empty line") << "\n" << "";
    QTest::newRow("two numbered lines") << "1. a x\n2. a y" << "a x\r\na y";
    QTest::newRow("final break adds nothing") << "1. a x\n2. a y\n" << "a x\r\na y";
    QTest::newRow("phrase holding the separator") << "1. a. b x" << "a. b x";
    QTest::newRow("two line breaks") << "\n\n" << "\r\n";
    QTest::newRow("typed line kept whole") << "1. a x\n手机价格\n3. a z" << "a x\r\n手机价格\r\na z";
    QTest::newRow("empty main keyword") << "1.  x" << " x";
}

void TestExport::exportTextDropsTheNumbers()
{
    QFETCH(QString, list);
    QFETCH(QString, exportText);
    QCOMPARE(exportTextOf(list), exportText);
    QCOMPARE(hasNothingToExport(list), exportText.isEmpty());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextWriter writer(buffer, "UTF-8");
    QVERIFY(writeExport(writer, list));
    QCOMPARE(buffer.data(), (exportText + "\r\n").toUtf8());
}

void TestExport::largeExportIsWrittenInPiecesThatJoinUp()
{
    // Far more than one piece of text, with lines typed by hand and two-byte UTF-8 among them.
    QString list;
    for (int i = 1; i <= 150000; ++i)
        list += i % 7 ? QStringLiteral("%1. 手机 价格 é%1\n").arg(i) : QStringLiteral("typed %1\n").arg(i);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextWriter writer(buffer, "UTF-8");
    QVERIFY(writeExport(writer, list));
    QCOMPARE(buffer.data(), (exportTextOf(list) + "\r\n").toUtf8());
    QVERIFY(buffer.data().contains("\r\ntyped 149996\r\n手机 价格 é149997\r\n"));
    QVERIFY(buffer.data().endsWith("\r\n手机 价格 é150000\r\n"));
}

void TestExport::proposedNameFollowsTheShortDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::newRow("zh_CN removes the slashes") << "zh_CN" << "201437.txt";
    QTest::newRow("en_US removes the slashes") << "en_US" << "3714.txt";
    QTest::newRow("de_DE keeps its dots") << "de_DE" << "07.03.14.txt";
    QTest::newRow("C keeps its blanks") << "C" << "7 Mar 2014.txt";
}

void TestExport::proposedNameFollowsTheShortDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QCOMPARE(proposedExportName(QLocale(locale), QDate(2014, 3, 7)), name);
}

void TestExport::writesExactBytesInTheChosenEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("UTF-8")
                           << QByteArray("a x\r\n\xe6\x89\x8b\xe6\x9c\xba \xe4\xbb\xb7\xe6\xa0\xbc\r\n");
    QTest::newRow("GBK") << QByteArray("GBK") << QByteArray("a x\r\n\xca\xd6\xbb\xfa \xbc\xdb\xb8\xf1\r\n");
    QTest::newRow("GB18030") << QByteArray("GB18030")
                             << QByteArray("a x\r\n\xca\xd6\xbb\xfa \xbc\xdb\xb8\xf1\r\n");
}

void TestExport::writesExactBytesInTheChosenEncoding()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bytes);
    const QString list = QStringLiteral("1. a x\n2. 手机 价格");

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextWriter writer(buffer, encoding);
    QVERIFY(writeExport(writer, list));
    QCOMPARE(buffer.data(), bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    QCOMPARE(saveExportFile(path, list, encoding).outcome, SaveResult::Saved);
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(entriesOf(dir.path()), QStringList{"out.txt"});
}

void TestExport::unencodableTextIsNeverWrittenAsQuestionMarks()
{
    // U+1F600 and U+0E01 (Thai) have no GBK code; GB18030 and UTF-8 hold everything.
    const QString text = QStringLiteral("a x\r\n手机 \U0001F600\r\nb \u0E01");
    QCOMPARE(firstUnencodableLine(text, "GBK"), 1);
    QCOMPARE(firstUnencodableLine(QStringLiteral("a\r\nb \u0E01"), "GBK"), 1);
    QCOMPARE(firstUnencodableLine(text, "GB18030"), -1);
    QCOMPARE(firstUnencodableLine(text, "UTF-8"), -1);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    writeFile(path, "old bytes\r\n");
    const QString list = QStringLiteral("1. a x\n2. 手机 \U0001F600\nb \u0E01");
    QCOMPARE(saveExportFile(path, list, "GBK").outcome, SaveResult::Unencodable);
    QCOMPARE(readFile(path), QByteArray("old bytes\r\n"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"out.txt"});
    QCOMPARE(saveExportFile(path, list, "UTF-8").outcome, SaveResult::Saved);
    QCOMPARE(readFile(path), (text + "\r\n").toUtf8());
}

void TestExport::savingReplacesAnOldFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    writeFile(path, QByteArray(5000, 'o'));
    QCOMPARE(saveExportFile(path, u"a x", "UTF-8").outcome, SaveResult::Saved);
    QCOMPARE(readFile(path), QByteArray("a x\r\n"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"list.txt"});
}

void TestExport::failedSaveLeavesTheOldFileAlone_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("disk too small for the file") << "small";
    QTest::newRow("no free space at all") << "full";
    QTest::newRow("read-only directory") << "readonly";
    QTest::newRow("target is a directory") << "directory";
}

void TestExport::failedSaveLeavesTheOldFileAlone()
{
    QFETCH(QString, fault);
    testsupport::ScratchDisk disk(QStringLiteral("256k"));
    if (!disk.mounted())
        QSKIP("needs root to mount a small tmpfs");
    const QByteArray old = "1. old list\r\n";
    const QString path = disk.path(fault == "directory" ? "dir.txt" : "list.txt");
    if (fault == "directory")
        QVERIFY(QDir(disk.path()).mkdir("dir.txt"));
    else
        writeFile(path, old);
    if (fault == "full") {
        QFile filler(disk.path("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    if (fault == "readonly")
        QVERIFY(disk.makeReadOnly());
    const QStringList before = entriesOf(disk.path());

    const SaveResult result = saveExportFile(path, bigList(), "UTF-8");
    QCOMPARE(result.outcome, SaveResult::Failed);
    QVERIFY2(!result.error.isEmpty(), "the failure gives the system's reason");
    QCOMPARE(entriesOf(disk.path()), before);
    if (fault != "directory")
        QCOMPARE(readFile(path), old);
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_Export.moc"

/*
 * Tests the export path from a numbered list to bytes on a device or in a file. exportTextOf turns
 * the list into the text to write, TextWriter encodes it onto a QIODevice, and saveExportFile puts
 * it over a file on disk. exportBytes captures what a device that takes everything would receive,
 * and the other cases compare against those bytes. FailingDevice cuts writes short or runs out of
 * room. File cases set up a fault in a folder or on a small tmpfs, then check that the folder's
 * entries and the old file are unchanged. Cases that need root skip themselves otherwise.
 */
#include "DiskFaults.h"
#include "ExportFile.h"
#include "FailingDevice.h"
#include "Files.h"
#include "cli/CliWording.h"
#include "core/Export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace tarvique;
using namespace testsupport;

namespace {

// A list of numbered lines with Chinese in each.
QString numberedList(int lines)
{
    QString list;
    for (int i = 1; i <= lines; ++i)
        list += QStringLiteral("%1. 手机 价格 品牌 %2\n").arg(i).arg(i, 6, 10, QLatin1Char('0'));
    return list;
}

// Longer than one piece of text the writer encodes at a time.
const QString &listOfManyPieces()
{
    // The list is built on the first call and kept for the whole run, so the data function and the
    // test share the same 80000 lines without building them twice.
    static const QString list = numberedList(80000);
    return list;
}

// The export's bytes as a device that takes everything receives them.
QByteArray exportBytes(const QString &list, const QByteArray &encoding)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextWriter writer(buffer, encoding);
    // The marker makes a failed write differ from every expected export, including the empty one.
    return writeExport(writer, list) ? buffer.data() : QByteArray("<failed>");
}

// Takes every free byte of the disk the folder is on.
bool fillUp(const QString &folder)
{
    QFile filler(QDir(folder).filePath("filler"));
    // Unbuffered, so each write goes straight to the file system and the first short write marks
    // the moment the disk is full.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    // The loop stops at the first write that takes less than a whole block. The file stays behind
    // when filler closes, so the space stays taken.
    while (filler.write(block) == block.size()) {
    }
    // This returns true even when the very first write takes nothing, so an already full disk
    // counts as filled.
    return true;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void exportTextDropsTheNumbers_data();
    void exportTextDropsTheNumbers();
    void largeExportIsWrittenInPiecesThatJoinUp();
    void proposedNameFollowsTheShortDate_data();
    void proposedNameFollowsTheShortDate();
    void writesExactBytesInTheChosenEncoding_data();
    void writesExactBytesInTheChosenEncoding();
    void unencodableTextIsNeverWrittenAsQuestionMarks();

    void shortWritesAreRetriedUntilEveryByteIsTaken_data();
    void shortWritesAreRetriedUntilEveryByteIsTaken();
    void deviceRunningOutOfRoomFailsTheWriteWithItsReason_data();
    void deviceRunningOutOfRoomFailsTheWriteWithItsReason();

    void savingReplacesAnOldFileWhole();
    void failedSaveLeavesTheOldFileAlone_data();
    void failedSaveLeavesTheOldFileAlone();
    void freeSpaceIsAskedOfTheFolderItself();

private:
    // disk is null unless the folder is on a ScratchDisk; only the "read-only disk" fault
    // dereferences it.
    bool prepareFault(const QString &fault, const QString &path, const QByteArray &old, ScratchDisk *disk);
};

void TestExport::exportTextDropsTheNumbers_data()
{
    // Each row pairs a list as typed with the export text before its closing line break. "1. a x"
    // becomes "a x", lines are joined by CRLF, and lines without such a number are kept whole.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("exportText");
    QTest::newRow("empty list") << ""
                                << "";
    QTest::newRow("one empty line") << "\n"
                                    << "";
    QTest::newRow("two numbered lines") << "1. a x\n2. a y"
                                        << "a x\r\na y";
    QTest::newRow("final break adds nothing") << "1. a x\n2. a y\n"
                                              << "a x\r\na y";
    QTest::newRow("phrase holding the separator") << "1. a. b x"
                                                  << "a. b x";
    // "\n\n" is three empty lines, and the final break adds nothing, so two empty lines remain,
    // joined by one CRLF.
    QTest::newRow("two line breaks") << "\n\n"
                                     << "\r\n";
    QTest::newRow("typed line kept whole") << "1. a x\n手机价格\n3. a z"
                                           << "a x\r\n手机价格\r\na z";
    QTest::newRow("empty main keyword") << "1.  x"
                                        << " x";
    QTest::newRow("typed lines with a dot and blank kept whole")
        << "1. a x\nDr. Who\nSt. Louis hotels\n4. 北京 鲜花\n3.5. x\n007. x\n0. x\n 12. x\n12.x\n12. "
        << "a x\r\nDr. Who\r\nSt. Louis hotels\r\n北京 鲜花\r\n3.5. x\r\n007. x\r\n0. x\r\n 12. "
           "x\r\n12.x\r\n";
    QTest::newRow("typed line with a dot alone") << "Dr. Who"
                                                 << "Dr. Who";
    QTest::newRow("a numbered line with no phrase alone") << "12. "
                                                          << "";
}

void TestExport::exportTextDropsTheNumbers()
{
    QFETCH(QString, list);
    QFETCH(QString, exportText);
    QCOMPARE(exportTextOf(list), exportText);
    QCOMPARE(hasNothingToExport(list), exportText.isEmpty());
    // The written bytes are the export text plus a closing CRLF, so an empty list writes "\r\n"
    // alone.
    QCOMPARE(exportBytes(list, "UTF-8"), (exportText + "\r\n").toUtf8());
}

void TestExport::largeExportIsWrittenInPiecesThatJoinUp()
{
    // Far more than one piece of text, with lines typed by hand and two-byte UTF-8 among them.
    QString list;
    // Every seventh line is typed without a number. The others carry é, which takes two bytes in
    // UTF-8.
    for (int i = 1; i <= 150000; ++i)
        list += i % 7 ? QStringLiteral("%1. 手机 价格 é%1\n").arg(i) : QStringLiteral("typed %1\n").arg(i);
    const QByteArray written = exportBytes(list, "UTF-8");
    QCOMPARE(written, (exportTextOf(list) + "\r\n").toUtf8());
    QVERIFY(written.contains("\r\ntyped 149996\r\n手机 价格 é149997\r\n"));
    QVERIFY(written.endsWith("\r\n手机 价格 é150000\r\n"));
}

void TestExport::proposedNameFollowsTheShortDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    // The expected names show the short date with its slashes removed: year 2014, month 3 and day
    // 7 give 201437 for zh_CN, and 3, 7 and 14 give 3714 for en_US.
    QTest::newRow("zh_CN removes the slashes") << "zh_CN"
                                               << "201437.txt";
    QTest::newRow("en_US removes the slashes") << "en_US"
                                               << "3714.txt";
    QTest::newRow("de_DE keeps its dots") << "de_DE"
                                          << "07.03.14.txt";
    QTest::newRow("C keeps its blanks") << "C"
                                        << "7 Mar 2014.txt";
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
    QCOMPARE(exportBytes(list, encoding), bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    // The same bytes must come from the in-memory writer and from the saved file.
    QCOMPARE(saveExportFile(path, list, encoding).outcome, SaveResult::Saved);
    QCOMPARE(readFile(path), bytes);
    // Only out.txt remains in the folder, so saving leaves no helper file behind.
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
    QVERIFY(writeFile(path, "old bytes\r\n"));
    const QString list = QStringLiteral("1. a x\n2. 手机 \U0001F600\nb \u0E01");
    // A refused save must leave the old bytes and no extra entry.
    QCOMPARE(saveExportFile(path, list, "GBK").outcome, SaveResult::Unencodable);
    QCOMPARE(readFile(path), QByteArray("old bytes\r\n"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"out.txt"});
    QCOMPARE(saveExportFile(path, list, "UTF-8").outcome, SaveResult::Saved);
    // The third list line has no number and is written whole, so the file matches text with a
    // closing CRLF.
    QCOMPARE(readFile(path), (text + "\r\n").toUtf8());
}

void TestExport::shortWritesAreRetriedUntilEveryByteIsTaken_data()
{
    QTest::addColumn<qint64>("bytesPerWrite");
    QTest::addColumn<QByteArray>("encoding");
    // As the row names say, each row caps the bytes taken per write; 7 and 5 bytes split multibyte
    // characters across calls.
    QTest::newRow("one byte a write") << 1LL << QByteArray("UTF-8");
    QTest::newRow("parts of characters, UTF-8") << 7LL << QByteArray("UTF-8");
    QTest::newRow("parts of characters, GBK") << 5LL << QByteArray("GBK");
    QTest::newRow("a page a write") << 4096LL << QByteArray("UTF-8");
}

void TestExport::shortWritesAreRetriedUntilEveryByteIsTaken()
{
    QFETCH(qint64, bytesPerWrite);
    QFETCH(QByteArray, encoding);
    const QString list = numberedList(20000);
    const QByteArray whole = exportBytes(list, encoding);

    FailingDevice device({.bytesPerWrite = bytesPerWrite});
    TextWriter writer(device, encoding);
    QVERIFY(writeExport(writer, list));
    // More than one call proves the writer kept writing after short writes, and taken must still
    // equal the whole export.
    QVERIFY(device.writeCalls() > 1);
    QCOMPARE(device.taken(), whole);
    QCOMPARE(writer.error().reason, SaveError::None);
}

void TestExport::deviceRunningOutOfRoomFailsTheWriteWithItsReason_data()
{
    QTest::addColumn<qint64>("bytesPerWrite");
    QTest::addColumn<qint64>("capacity");
    // all is the size of the full export. all - 1 leaves room for everything but the last byte,
    // the "\n" of the closing line break.
    const qint64 all = exportBytes(listOfManyPieces(), "UTF-8").size();
    const qint64 any = FailingDevice::kUnlimited;
    QTest::newRow("full from the start") << any << 0LL;
    QTest::newRow("fills up in the first line") << any << 10LL;
    QTest::newRow("fills up during short writes") << 64LL << 1001LL;
    QTest::newRow("fills up in a later piece of the text") << any << all - 100000;
    QTest::newRow("no room for the last line break") << any << all - 1;
}

void TestExport::deviceRunningOutOfRoomFailsTheWriteWithItsReason()
{
    QFETCH(qint64, bytesPerWrite);
    QFETCH(qint64, capacity);
    const QByteArray whole = exportBytes(listOfManyPieces(), "UTF-8");

    FailingDevice device({.bytesPerWrite = bytesPerWrite, .capacity = capacity});
    TextWriter writer(device, "UTF-8");
    // After the failure the writer must report the device's own error text, not an unencodable
    // line. The device must hold exactly the first capacity bytes, and no write may follow the
    // failing one.
    QVERIFY(!writeExport(writer, listOfManyPieces()));
    QCOMPARE(writer.error().system, device.errorString());
    QCOMPARE(writer.error().system, FailingDevice::fullReason());
    QVERIFY(!writer.hitUnencodable());
    QCOMPARE(device.taken(), whole.left(capacity));
    QCOMPARE(device.writesAfterFailure(), 0);
}

void TestExport::savingReplacesAnOldFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    // The old file is far longer than the new one, so a leftover tail would show.
    QVERIFY(writeFile(path, QByteArray(5000, 'o')));
    QCOMPARE(saveExportFile(path, u"a x", "UTF-8").outcome, SaveResult::Saved);
    QCOMPARE(readFile(path), QByteArray("a x\r\n"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"list.txt"});
}

void TestExport::failedSaveLeavesTheOldFileAlone_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // The fault names are keys read by the test and by prepareFault. The reasons are searched in
    // the error message, ignoring case.
    QTest::newRow("file larger than the process may write") << "size limit"
                                                            << "File too large";
    QTest::newRow("file larger than that, found when the last bytes go out") << "size limit, small file"
                                                                             << "File too large";
    QTest::newRow("folder does not exist") << "missing folder"
                                           << "No such file or directory";
    QTest::newRow("target is a directory") << "directory"
                                           << "directory";
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "中创建临时文件，不能安全替换";
    // Whole disks, each a tmpfs of its own: as root only.
    QTest::newRow("disk too small for the file") << "small disk"
                                                 << "No space left on device";
    QTest::newRow("no free space at all") << "full disk"
                                          << "No space left on device";
    QTest::newRow("read-only disk") << "read-only disk"
                                    << "not writable";
}

void TestExport::failedSaveLeavesTheOldFileAlone()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QTemporaryDir ownFolder;
    std::optional<ScratchDisk> disk;
    // The && means a ScratchDisk is mounted only for faults ending in "disk"; all other faults use
    // ownFolder.
    if (fault.endsWith("disk") && !disk.emplace(QStringLiteral("256k")).mounted())
        QSKIP("needs root to mount a small tmpfs");
    // Root ignores the folder's permission bits, so this fault could never make the save fail.
    if (fault == "read-only folder" && geteuid() == 0)
        QSKIP("root writes into read-only folders");
    const QString folder = disk ? disk->path() : ownFolder.path();
    const QString path = folder + (fault == "missing folder" ? "/missing/list.txt" : "/list.txt");
    const QByteArray old = "1. old list\r\n";
    const QFile::Permissions permissions = QFileInfo(folder).permissions();
    // The guard is declared after ownFolder, so it restores the permissions before the temporary
    // folder is removed, including after a failed check.
    const auto restorePermissions = qScopeGuard([&] { QFile::setPermissions(folder, permissions); });
    QVERIFY(prepareFault(fault, path, old, disk ? &*disk : nullptr));
    // The entries are taken after the fault is in place, so a failed save must leave no new file.
    const QStringList before = entriesOf(folder);

    // A small file is written to the disk only as it is committed, in one piece.
    const QString list = numberedList(fault == "size limit, small file" ? 100 : 20000);
    std::optional<FileSizeLimit> limit;
    if (fault.startsWith("size limit"))
        QVERIFY(limit.emplace(1024).applied());
    const SaveResult result = saveExportFile(path, list, "UTF-8");
    // The limit is lifted right after the save, so the checks that follow read files without it.
    limit.reset();

    QCOMPARE(result.outcome, SaveResult::Failed);
    const QString said = saveErrorText(result.error, true);
    QVERIFY2(said.contains(reason, Qt::CaseInsensitive), qPrintable(said));
    QCOMPARE(entriesOf(folder), before);
    // The missing folder and directory faults leave no old file to compare.
    if (QFileInfo(path).isFile())
        QCOMPARE(readFile(path), old);
}

// Puts the old file, or what stands in its place, at the path and gives its folder the fault.
bool TestExport::prepareFault(const QString &fault, const QString &path, const QByteArray &old,
                              ScratchDisk *disk)
{
    const QString folder = QFileInfo(path).path();
    // The missing folder is left missing. For the directory fault, a directory is made at the path
    // itself instead of the old file.
    if (fault == "missing folder")
        return true;
    if (fault == "directory")
        return QDir().mkdir(path);
    if (!writeFile(path, old))
        return false;
    if (fault == "read-only folder")
        return QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // The disk is filled after the old file is written, so the old file already holds its space.
    if (fault == "full disk")
        return fillUp(folder);
    if (fault == "read-only disk")
        return disk->makeReadOnly();
    return true;
}

// In a chroot the mount table describes another root, so it names no disk for the folder;
// the folder's own file system still tells its free space.
void TestExport::freeSpaceIsAskedOfTheFolderItself()
{
    ScratchDisk disk(QStringLiteral("256k"));
    if (!disk.mounted())
        QSKIP("needs root to mount a small tmpfs and to chroot");
    const QByteArray root = QFile::encodeName(disk.path());
    // The chroot happens only in the forked child, so the test process keeps its own root.
    const pid_t child = ::fork();
    if (child == 0) {
        const bool inside = ::chroot(root.constData()) == 0 && ::chdir("/") == 0;
        const std::optional<qint64> free = freeBytesIn(QStringLiteral("/"));
        ::_exit(inside && free && *free > 0 && *free <= 256 * 1024 ? 0 : 1);
    }
    int status = -1;
    // The parent waits for this child, then requires a normal exit with code 0.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_Export.moc"

/*
 * Exercises the session storage below the window, each test on a temporary folder of its own. Text
 * that is written comes back character for character, and files that differ from what a write
 * makes are refused with an outcome saying why. A failed write leaves the old file whole. It also
 * checks how damaged files are moved aside under unused names, and how a second claim on a folder
 * is turned away while a dead program's lock is taken over. The remaining tests cover how a view
 * round-trips through text and where the default folder lies.
 */
#include "DiskFaults.h"
#include "Files.h"
#include "core/Session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvique;
using testsupport::entriesOf;
using testsupport::readFile;
using testsupport::writeFile;

// Registered so that SessionRead can be a column type in damagedFileIsRefused's data table.
Q_DECLARE_METATYPE(SessionRead)

namespace {

QString pathOf(const QTemporaryDir &folder, SessionPart part)
{
    return folder.filePath(sessionFileName(part));
}

// The outcomes that leave a file the program cannot use and must not write over.
bool isDamaged(SessionRead outcome)
{
    // Missing is a normal first start and not damage; every other outcome apart from Read is
    // damage.
    return outcome != SessionRead::Read && outcome != SessionRead::Missing;
}

} // namespace

// The session files: what is written is read back exactly, and anything else is refused
// without reading more than the header.
class TestSessionFiles : public QObject
{
    Q_OBJECT

private slots:
    void textComesBackExactly_data();
    void textComesBackExactly();
    void fileIsHeaderThenUtf8();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void missingFileIsNotDamaged();
    void fileOfTwoGigabytesIsRefusedBySize();
    void failedWriteKeepsTheOldFile();
    void damagedFileIsKeptUnderAFreeName();
    void secondClaimFindsTheFolderInUse();
    void lockOfAProgramGoneIsTakenOver();
    void viewComesBackExactly();
    void viewThatMakesNoSenseIsRefused_data();
    void viewThatMakesNoSenseIsRefused();
    void folderFollowsXdgDataHome();
};

void TestSessionFiles::textComesBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("Chinese lines") << "1. 手机 壳\n2. 手机 膜\n";
    // A leading byte order mark must stay part of the text and not be dropped as an encoding mark;
    // a lone CR and a trailing blank line must survive too.
    QTest::newRow("byte order mark first") << QString(QChar(0xFEFF)) + "词";
    QTest::newRow("no-break space, tab, CR, emoji") << QString("a\u00A0b\tc\rd 😀\n\n");
}

void TestSessionFiles::textComesBackExactly()
{
    QFETCH(QString, text);
    QTemporaryDir folder;
    // The same text goes through each of the three parts, each part in a file of its own.
    for (SessionPart part : {SessionPart::MainKeyword, SessionPart::Keywords, SessionPart::List}) {
        QCOMPARE(writeSessionPart(folder.path(), part, text), SessionWrite::Written);
        const SessionText read = readSessionPart(folder.path(), part);
        QCOMPARE(read.outcome, SessionRead::Read);
        QCOMPARE(read.text, text);
    }
}

void TestSessionFiles::fileIsHeaderThenUtf8()
{
    QTemporaryDir folder;
    QCOMPARE(writeSessionPart(folder.path(), SessionPart::List, "手机"), SessionWrite::Written);
    // The header holds the magic word, format 1, the part's name, the byte length (手机 is 2
    // characters, 6 UTF-8 bytes) and the hex SHA-1 of those bytes, followed by one line break and
    // then the bytes themselves.
    QCOMPARE(readFile(pathOf(folder, SessionPart::List)),
             QByteArray("TARVIQUE-SESSION 1 list 6 ")
                 + QCryptographicHash::hash("手机", QCryptographicHash::Sha1).toHex() + "\n手机");
    // Nothing but the file: the temporary one was renamed over it.
    QCOMPARE(entriesOf(folder.path()), QStringList{"list.session"});
}

void TestSessionFiles::damagedFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SessionRead>("outcome");
    const QByteArray text = "手机\n壳";
    // 手机, a line break and 壳 take 3 + 3 + 1 + 3 = 10 UTF-8 bytes, the length the header gives.
    const QByteArray header =
        "TARVIQUE-SESSION 1 list 10 " + QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
    QTest::newRow("sound") << header + "\n" + text << SessionRead::Read;
    QTest::newRow("empty file") << QByteArray() << SessionRead::NotASession;
    // The explicit length 14 keeps the zero bytes inside the array.
    QTest::newRow("binary") << QByteArray("\x00\xff\x13\x37garbage\x00\n\x01", 14)
                            << SessionRead::NotASession;
    // Without its line break, even a sound header is refused.
    QTest::newRow("header without its line break") << header << SessionRead::NotASession;
    // Each of these rows changes one header field, and each is refused as NotASession.
    QTest::newRow("another part's file")
        << QByteArray(header).replace(" list ", " view ") + "\n" + text << SessionRead::NotASession;
    QTest::newRow("newer version") << QByteArray(header).replace(" 1 ", " 2 ") + "\n" + text
                                   << SessionRead::NotASession;
    QTest::newRow("negative length") << QByteArray(header).replace(" 10 ", " -10 ") + "\n" + text
                                     << SessionRead::NotASession;
    // Too few bytes after the header, or too many, both give Truncated.
    QTest::newRow("truncated") << header + "\n" + text.chopped(2) << SessionRead::Truncated;
    QTest::newRow("longer than said") << header + "\n" + text + "x" << SessionRead::Truncated;
    // The length is right but a byte has changed, so the hash no longer matches: Corrupt.
    QTest::newRow("a changed byte") << header + "\n" + QByteArray(text).replace("\n", "\t")
                                    << SessionRead::Corrupt;
    const QByteArray invalid = "\xe6\x89\x8b\xff";
    // The hash matches these four bytes, so only their failing to be UTF-8 makes the file Corrupt.
    QTest::newRow("not UTF-8") << "TARVIQUE-SESSION 1 list 4 "
                                      + QCryptographicHash::hash(invalid, QCryptographicHash::Sha1).toHex()
                                      + "\n" + invalid
                               << SessionRead::Corrupt;
}

void TestSessionFiles::damagedFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SessionRead, outcome);
    QTemporaryDir folder;
    QVERIFY(writeFile(pathOf(folder, SessionPart::List), bytes));
    const SessionText read = readSessionPart(folder.path(), SessionPart::List);
    QCOMPARE(read.outcome, outcome);
    // isDamaged must agree: every refusal here counts as damage, and only the sound row does not.
    QCOMPARE(isDamaged(read.outcome), outcome != SessionRead::Read);
    // A refused file gives an empty text, never part of one.
    QCOMPARE(read.text, outcome == SessionRead::Read ? QString("手机\n壳") : QString());
}

void TestSessionFiles::missingFileIsNotDamaged()
{
    QTemporaryDir folder;
    const SessionText read = readSessionPart(folder.path(), SessionPart::Keywords);
    QCOMPARE(read.outcome, SessionRead::Missing);
    QVERIFY(!isDamaged(read.outcome));
}

// Sparse: it takes no room on the disk, and the reader must not take 2 GB of memory either.
void TestSessionFiles::fileOfTwoGigabytesIsRefusedBySize()
{
    QTemporaryDir folder;
    QCOMPARE(writeSessionPart(folder.path(), SessionPart::List, "手机"), SessionWrite::Written);
    QFile file(pathOf(folder, SessionPart::List));
    // 2LL << 30 = 2,147,483,648 bytes.
    QVERIFY(file.resize(2LL << 30));
    QElapsedTimer reading;
    reading.start();
    QCOMPARE(readSessionPart(folder.path(), SessionPart::List).outcome, SessionRead::TooLarge);
    // Under 1 s and TooLarge: refused from the size alone, before any bytes are read.
    QVERIFY2(reading.elapsed() < 1000, qPrintable(QString::number(reading.elapsed())));
}

// A disk that fills up under the write: the short count is seen, the old file stays whole
// and no temporary file is left behind.
void TestSessionFiles::failedWriteKeepsTheOldFile()
{
    QTemporaryDir folder;
    QCOMPARE(writeSessionPart(folder.path(), SessionPart::List, "old"), SessionWrite::Written);
    const QByteArray old = readFile(pathOf(folder, SessionPart::List));
    {
        // 10,000 copies of 词 make 30,000 UTF-8 bytes, well past the 4096 given to the limit.
        testsupport::FileSizeLimit limit(4096);
        QVERIFY(limit.applied());
        QCOMPARE(writeSessionPart(folder.path(), SessionPart::List, QString(10'000, u'词')),
                 SessionWrite::Failed);
    }
    QCOMPARE(readFile(pathOf(folder, SessionPart::List)), old);
    // Only the old file remains; the failed write's temporary file is gone.
    QCOMPARE(entriesOf(folder.path()), QStringList{"list.session"});
}

void TestSessionFiles::damagedFileIsKeptUnderAFreeName()
{
    QTemporaryDir folder;
    // Each round writes a new list file and keeps it aside: the first takes the plain .damaged
    // name, the later ones .2 and .3.
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second"), QByteArray("third")}) {
        QVERIFY(writeFile(pathOf(folder, SessionPart::List), bytes));
        const QString kept = keepAsDamaged(folder.path(), SessionPart::List);
        QVERIFY(!kept.isEmpty());
        // The returned name is relative to the folder, so filePath finds the moved bytes.
        QCOMPARE(readFile(folder.filePath(kept)), bytes);
    }
    QCOMPARE(entriesOf(folder.path()),
             QStringList({"list.session.2.damaged", "list.session.3.damaged", "list.session.damaged"}));
    QCOMPARE(keepAsDamaged(folder.path(), SessionPart::List), QString()); // nothing left to keep
}

void TestSessionFiles::secondClaimFindsTheFolderInUse()
{
    QTemporaryDir home;
    // A folder two levels down that does not exist yet; the claim creates it.
    const QString folder = home.filePath("Tarvique/session");
    SessionLock first = claimSessionFolder(folder);
    QCOMPARE(first.claim, SessionClaim::Claimed);
    QVERIFY(QFileInfo(folder).isDir());
    SessionLock second = claimSessionFolder(folder);
    QCOMPARE(second.claim, SessionClaim::InUse);
    // A refused claim holds no lock.
    QVERIFY(!second.lock);
    // Releasing the first lock frees the folder for the next claim.
    first.lock.reset();
    QCOMPARE(claimSessionFolder(folder).claim, SessionClaim::Claimed);
}

// The lock file as a program that was killed leaves it: its process is gone.
void TestSessionFiles::lockOfAProgramGoneIsTakenOver()
{
    QTemporaryDir folder;
    QProcess gone;
    // A real process, started and then killed, gives a process id that no longer runs when the
    // claim is made.
    gone.start("sleep", {"60"});
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    gone.kill();
    QVERIFY(gone.waitForFinished());
    // Process id, program name and host name, one per line.
    QVERIFY(writeFile(folder.filePath("lock"), QByteArray::number(pid) + "\ntst_SessionFiles\n"
                                                   + QSysInfo::machineHostName().toUtf8() + "\n"));
    QCOMPARE(claimSessionFolder(folder.path()).claim, SessionClaim::Claimed);
}

void TestSessionFiles::viewComesBackExactly()
{
    // Values such as 1,234,567 check that large numbers come through whole.
    const SessionView view{{3, 7, 0, 0}, {12, 12, 40, 0}, {1'234'567, 1'234'500, 90'000, 215}};
    // One line per part in a fixed order, each name followed by four numbers, with a final line
    // break.
    QCOMPARE(viewText(view),
             QString("main-keyword 3 7 0 0\nkeywords 12 12 40 0\nlist 1234567 1234500 90000 215\n"));
    QCOMPARE(viewFromText(viewText(view)), std::optional(view));
}

void TestSessionFiles::viewThatMakesNoSenseIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("a line missing") << "main-keyword 0 0 0 0\nkeywords 0 0 0 0\n";
    QTest::newRow("parts swapped") << "keywords 0 0 0 0\nmain-keyword 0 0 0 0\nlist 0 0 0 0\n";
    QTest::newRow("negative") << "main-keyword 0 0 0 0\nkeywords 0 -1 0 0\nlist 0 0 0 0\n";
    QTest::newRow("not a number") << "main-keyword 0 0 0 0\nkeywords 0 0 0 x\nlist 0 0 0 0\n";
    QTest::newRow("a field more") << "main-keyword 0 0 0 0 0\nkeywords 0 0 0 0\nlist 0 0 0 0\n";
    QTest::newRow("no final line break") << "main-keyword 0 0 0 0\nkeywords 0 0 0 0\nlist 0 0 0 0";
}

void TestSessionFiles::viewThatMakesNoSenseIsRefused()
{
    QFETCH(QString, text);
    // Any flaw gives nullopt rather than a partial view.
    QCOMPARE(viewFromText(text), std::nullopt);
}

void TestSessionFiles::folderFollowsXdgDataHome()
{
    QTemporaryDir data;
    // The old value is put back before the comparison, so a failed comparison cannot leave the
    // variable changed for later tests.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString folder = defaultSessionFolder();
    qputenv("XDG_DATA_HOME", before);
    // The folder is Tarvique/session under XDG_DATA_HOME.
    QCOMPARE(folder, data.filePath("Tarvique/session"));
}

QTEST_GUILESS_MAIN(TestSessionFiles)
#include "tst_SessionFiles.moc"

/*
 * Tests the project file reader and writer. A sample project is written with writeProject and read
 * back with readProject. The zip archive it produces is also opened with the core archive helpers,
 * to check the JSON description and the text parts as they sit on disk. Archives built by hand
 * with ZipWriter, some edited at the byte level, check which ProjectFault and detail each kind of
 * damage gives. The last test caps the process's file size so that a save fails, then checks that
 * the old file and its folder are left untouched.
 */
#include "DiskFaults.h"
#include "Files.h"
#include "core/ProjectFile.h"
#include "core/ZipArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvique;
using testsupport::readFile;
using testsupport::writeFile;

// Registering ProjectFault lets it be a QTest data column through addColumn<ProjectFault> and be
// read back with QFETCH.
Q_DECLARE_METATYPE(ProjectFault)

namespace {

// One archive member: its name inside the zip and its raw bytes, which are stored as given with no
// text encoding applied.
struct Entry {
    QString name;
    QByteArray bytes;
};

// A zip archive of these entries, as another program might write one.
QByteArray archiveOf(const QList<Entry> &entries)
{
    // The buffer is opened read-write for ZipWriter, and its bytes are taken only after
    // zip.close(), so the returned archive includes whatever close writes.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ZipWriter zip(&buffer);
    for (const Entry &entry : entries)
        zip.add(entry.name, entry.bytes);
    zip.close();
    return buffer.data();
}

// The four parts of a project archive, in this order, with the given project.json text. The three
// text parts hold fixed sample text, and list.txt is empty. Every hand-built archive below starts
// from this list, so a missing-part row removes exactly one of these four.
QList<Entry> projectEntries(const QByteArray &description)
{
    return {{"project.json", description},
            {"main.txt", "北京"},
            {"keywords.txt", "鲜花\n速递"},
            {"list.txt", ""}};
}

// Takes the list by value, so the caller's list is untouched. Every entry with that name is
// removed, and the list comes back unchanged if no entry matches.
QList<Entry> without(QList<Entry> entries, const QString &name)
{
    entries.removeIf([&](const Entry &entry) { return entry.name == name; });
    return entries;
}

// Replaces the bytes of every entry with that name and keeps each entry's place in the order. A
// name that is not in the list adds nothing.
QList<Entry> replaced(QList<Entry> entries, const QString &name, const QByteArray &bytes)
{
    for (Entry &entry : entries) {
        if (entry.name == name)
            entry.bytes = bytes;
    }
    return entries;
}

// The little-endian 16-bit field at that offset of an archive's bytes.
qsizetype fieldAt(const QByteArray &archive, qsizetype at)
{
    // Reads the low byte first. The uchar casts stop bytes above 0x7f from sign-extending, so the
    // bytes 0x0a then 0x01 give 0x010a, which is 266.
    return qsizetype(uchar(archive.at(at))) | qsizetype(uchar(archive.at(at + 1))) << 8;
}

// The archive with the declared unpacked size of its first central directory entry changed.
QByteArray withDeclaredSize(QByteArray archive, quint32 size)
{
    // "PK\x01\x02" is the signature of a zip central directory header, and that header's
    // uncompressed-size field starts 24 bytes after it. indexOf finds only the first signature, so
    // only the first entry's declared size changes; its stored data and its local header stay as
    // written.
    const qsizetype field = archive.indexOf(QByteArrayLiteral("PK\x01\x02")) + 24;
    // Writes the four bytes little-endian, so 0x7fffffff becomes ff ff ff 7f.
    for (int i = 0; i < 4; ++i)
        archive[field + i] = char((size >> (8 * i)) & 0xff);
    return archive;
}

// The archive with one byte of the first entry's stored data changed.
QByteArray withDataFlipped(QByteArray archive)
{
    // A zip local file header has 30 fixed bytes, followed by the file name (length at offset 26)
    // and the extra field (length at offset 28). For "project.json" with no extra field, the data
    // therefore starts at 30 + 12 + 0 = 42.
    const qsizetype data = 30 + fieldAt(archive, 26) + fieldAt(archive, 28);
    // XOR with a nonzero value always changes the byte, so the first entry, project.json, no
    // longer matches what was stored. The table below expects this to be reported as a damaged
    // part.
    archive[data] = char(archive.at(data) ^ 0x55);
    return archive;
}

// Every field is set, and the text covers edge cases. The keywords hold an empty line, a trailing
// space, and a character outside the Basic Multilingual Plane that takes a surrogate pair in
// QString. The list ends with a newline. Counts and switches are given as strings, while match
// types and the template are string lists.
Project sampleProject()
{
    Project project;
    project.name = QStringLiteral("客户A");
    project.mainKeyword = QStringLiteral("北京");
    project.keywords = QStringLiteral("鲜花\n速递\n\n礼盒 \n𠀀");
    project.list = QStringLiteral("北京鲜花\n北京速递\n");
    project.settings = {
        {"join/mode", "custom"},
        {"join/custom", "+"},
        {"join/anyOrder", "true"},
        {"tidy/beforeRun", "true"},
        {"check/platform", "baidu"},
        {"check/onViolation", "skip"},
        {"check/baidu/maxLength", "40"},
        {"check/baidu/forbidden", "!@"},
        {"export/format", "cn-bulk"},
        {"export/match", QStringList{"phrase", "exact"}},
        {"export/perAdgroup", "5000"},
        {"export/split", "0"},
        {"export/bid", "1.50"},
        {"export/url", "https://example.com/"},
        {"export/baidu/template", QStringList{"关键词名称", "推广单元名称"}},
    };
    return project;
}

} // namespace

// Projects: what is written is read back exactly, in the documented format; a damaged file
// is refused with its reason, and a failed write leaves the old file.
class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void projectComesBackExactly();
    void settingsAreJsonOfTheirKind();
    void foreignFileReadsAsItsBoxes();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void missingFileGivesTheSystemsReason();
    void failedWriteKeepsTheOldFile();
};

// Saves to a file whose name is not ASCII and requires the project read back to compare equal to
// the one written.
void TestProjectFile::projectComesBackExactly()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("客户A.tvq"));
    const Project project = sampleProject();
    QCOMPARE(writeProject(project, path).outcome, SaveResult::Saved);
    const ProjectReading read = readProject(path);
    QCOMPARE(read.fault, ProjectFault::None);
    // This line is reached only after the fault check passed, and a None fault is expected to come
    // with a project to dereference.
    QCOMPARE(*read.project, project);
}

// Parses project.json straight out of the saved zip, so it checks the file format itself rather
// than what readProject makes of it.
void TestProjectFile::settingsAreJsonOfTheirKind()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.tvq"));
    Project project = sampleProject();
    // window/geometry is added to the project's settings so the check below can show it is left
    // out of project.json.
    project.settings.insert(QStringLiteral("window/geometry"), QStringLiteral("not a campaign's"));
    // A single match type is text in the settings file, a list in the project.
    project.settings.insert(QStringLiteral("export/match"), QStringLiteral("exact"));
    QVERIFY(writeProject(project, path).outcome == SaveResult::Saved);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ZipArchive archive = openZipArchive(&file);
    const QJsonObject description =
        QJsonDocument::fromJson(readZipPart(archive.get(), "project.json").bytes).object();
    QCOMPARE(description.value("format").toInt(), 1);
    QCOMPARE(description.value("name").toString(), QStringLiteral("客户A"));
    const QJsonObject settings = description.value("settings").toObject();
    // isDouble is how QJsonValue reports any JSON number, so the string "5000" from the project
    // must have been written as the number 5000.
    QVERIFY(settings.value("export/perAdgroup").isDouble());
    QCOMPARE(settings.value("export/perAdgroup").toInt(), 5000);
    QCOMPARE(settings.value("tidy/beforeRun").toBool(), true);
    QVERIFY(settings.value("join/anyOrder").isBool());
    QCOMPARE(settings.value("join/anyOrder").toBool(), true);
    // The single string "exact" is written as a one-element array. The damaged-file table refuses
    // a bare string for this key.
    QCOMPARE(settings.value("export/match").toVariant().toStringList(), QStringList{"exact"});
    QCOMPARE(settings.value("join/custom").toString(), QStringLiteral("+"));
    QVERIFY(!settings.contains("window/geometry"));
    // keywords.txt holds the keyword text as plain UTF-8, unchanged, including the empty line and
    // the trailing space.
    QCOMPARE(readZipPart(archive.get(), "keywords.txt").bytes, project.keywords.toUtf8());
}

// Another tool's file: CR LF line ends, keys this program does not know, no name.
void TestProjectFile::foreignFileReadsAsItsBoxes()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("other.tvq"));
    // This archive is built by hand rather than by writeProject: project.json has no name and
    // carries an unknown key whose value is an array.
    QVERIFY(
        writeFile(path, archiveOf(replaced(projectEntries(R"({"format": 1, "settings": {"later/key": [1, 2],
                                                                  "export/split": 100000}})"),
                                           "keywords.txt", "鲜花\r\n速递\r\n"))));
    const ProjectReading read = readProject(path);
    QCOMPARE(read.fault, ProjectFault::None);
    // CR LF pairs become LF, and the final line end is kept: "鲜花\r\n速递\r\n" reads as "鲜花\n速递\n".
    QCOMPARE(read.project->keywords, QStringLiteral("鲜花\n速递\n"));
    QCOMPARE(read.project->name, QString());
    // The unknown key is dropped without a fault. The JSON number 100000 comes back as the string
    // "100000", the form settings take in memory.
    QCOMPARE(read.project->settings, (QVariantMap{{"export/split", "100000"}}));
}

// Each row gives the file's bytes, the fault readProject must report, and its detail. The detail
// is the part name for a missing or damaged part, the field or settings key for a wrong type, the
// number found for a newer format, and empty when the whole file is refused.
void TestProjectFile::damagedFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ProjectFault>("fault");
    QTest::addColumn<QString>("detail");
    // Each row changes one thing from this valid description, so the row's fault can come only
    // from that change.
    const QByteArray good = R"({"format": 1, "name": "客户A", "settings": {}})";
    const auto project = [&](const QByteArray &description) {
        return archiveOf(projectEntries(description));
    };
    QTest::newRow("text, not a zip") << QByteArray("北京鲜花\n") << ProjectFault::NotAProject << QString();
    // An empty file is NotAProject like plain text, not Unreadable: the file opened, but it holds
    // no archive.
    QTest::newRow("empty file") << QByteArray() << ProjectFault::NotAProject << QString();
    QTest::newRow("no project.json") << archiveOf(without(projectEntries(good), "project.json"))
                                     << ProjectFault::MissingPart << "project.json";
    QTest::newRow("no list.txt") << archiveOf(without(projectEntries(good), "list.txt"))
                                 << ProjectFault::MissingPart << "list.txt";
    // Four bytes that are not valid UTF-8 make keywords.txt a damaged part; the text is not read
    // with replacement characters.
    QTest::newRow("keywords not UTF-8")
        << archiveOf(replaced(projectEntries(good), "keywords.txt", QByteArray("\xcf\xca\xbb\xa8", 4)))
        << ProjectFault::DamagedPart << "keywords.txt";
    QTest::newRow("entry's data changed")
        << withDataFlipped(project(good)) << ProjectFault::DamagedPart << "project.json";
    QTest::newRow("JSON cut short") << project(R"({"format": 1, "settings": {)") << ProjectFault::DamagedPart
                                    << "project.json";
    QTest::newRow("JSON array") << project("[1]") << ProjectFault::DamagedPart << "project.json";
    // A format number above 1 is refused as newer, and the number found becomes the detail.
    QTest::newRow("newer format") << project(R"({"format": 2})") << ProjectFault::NewerFormat << "2";
    // A missing format counts as a wrong type, the same as "1" given as text, so only a JSON
    // number is accepted.
    QTest::newRow("no format") << project(R"({"name": "a"})") << ProjectFault::WrongType << "format";
    QTest::newRow("format as text") << project(R"({"format": "1"})") << ProjectFault::WrongType << "format";
    QTest::newRow("name a number") << project(R"({"format": 1, "name": 5})") << ProjectFault::WrongType
                                   << "name";
    QTest::newRow("settings a list") << project(R"({"format": 1, "settings": []})") << ProjectFault::WrongType
                                     << "settings";
    // In the file, counts must be JSON numbers, so "5000" as text is refused. The next rows also
    // refuse 1.5 and -1, which keeps counts whole and not negative.
    QTest::newRow("count as text") << project(R"({"format": 1, "settings": {"export/perAdgroup": "5000"}})")
                                   << ProjectFault::WrongType << "export/perAdgroup";
    QTest::newRow("count not whole") << project(R"({"format": 1, "settings": {"export/split": 1.5}})")
                                     << ProjectFault::WrongType << "export/split";
    QTest::newRow("count below zero")
        << project(R"({"format": 1, "settings": {"check/google/maxLength": -1}})") << ProjectFault::WrongType
        << "check/google/maxLength";
    QTest::newRow("switch as text") << project(R"({"format": 1, "settings": {"tidy/beforeRun": "true"}})")
                                    << ProjectFault::WrongType << "tidy/beforeRun";
    QTest::newRow("order as text") << project(R"({"format": 1, "settings": {"join/anyOrder": "true"}})")
                                   << ProjectFault::WrongType << "join/anyOrder";
    QTest::newRow("list as text") << project(R"({"format": 1, "settings": {"export/match": "exact"}})")
                                  << ProjectFault::WrongType << "export/match";
    QTest::newRow("list of numbers") << project(
        R"({"format": 1, "settings": {"export/shenma/template": [1]}})")
                                     << ProjectFault::WrongType << "export/shenma/template";
    // The rule runs the other way for text settings: a bid given as the number 1.5 is refused.
    QTest::newRow("text as number") << project(R"({"format": 1, "settings": {"export/bid": 1.5}})")
                                    << ProjectFault::WrongType << "export/bid";
    // Declared, not made: a list that would unpack to 2 GB is refused before anything is inflated.
    QTest::newRow("unpacks past 1 GB")
        << withDeclaredSize(archiveOf(replaced(projectEntries(good), "project.json", good)), 0x7fffffffu)
        << ProjectFault::TooLarge << QString();
}

// Writes each row's bytes to a file, then requires the expected fault and detail and no project at
// all, so a refused file never yields a partly read project.
void TestProjectFile::damagedFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ProjectFault, fault);
    QFETCH(QString, detail);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.tvq"));
    QVERIFY(writeFile(path, bytes));
    const ProjectReading read = readProject(path);
    QCOMPARE(read.fault, fault);
    QCOMPARE(read.detail, detail);
    QVERIFY(!read.project);
}

// A missing file and a folder are both Unreadable, and the missing file carries the system's
// message. /dev/zero opens and never ends, so this row also needs readProject to stop and report
// NotAProject.
void TestProjectFile::missingFileGivesTheSystemsReason()
{
    QTemporaryDir folder;
    const ProjectReading read = readProject(folder.filePath(QStringLiteral("none.tvq")));
    QCOMPARE(read.fault, ProjectFault::Unreadable);
    QVERIFY(!read.system.isEmpty());
    QCOMPARE(readProject(folder.path()).fault, ProjectFault::Unreadable);
    QCOMPARE(readProject(QStringLiteral("/dev/zero")).fault, ProjectFault::NotAProject);
}

// Saves the sample, then saves again under a file-size cap 100 bytes above the saved file, held by
// a FileSizeLimit scoped to the braces. The save must fail with the system's message, and the old
// file must stay byte for byte the same.
void TestProjectFile::failedWriteKeepsTheOldFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.tvq"));
    QCOMPARE(writeProject(sampleProject(), path).outcome, SaveResult::Saved);
    const QByteArray before = readFile(path);
    Project larger = sampleProject();
    // A list of 200,000 characters makes the new save outgrow the cap.
    larger.list = QString(200'000, u'鲜');
    {
        testsupport::FileSizeLimit limit(before.size() + 100);
        QVERIFY(limit.applied());
        const SaveResult result = writeProject(larger, path);
        QCOMPARE(result.outcome, SaveResult::Failed);
        QVERIFY(!result.error.system.isEmpty());
    }
    QCOMPARE(readFile(path), before);
    // Only a.tvq remains, so a failed save leaves no other file in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"a.tvq"});
    // A path inside a folder that does not exist also makes the save fail.
    QCOMPARE(writeProject(sampleProject(), folder.filePath(QStringLiteral("no folder/a.tvq"))).outcome,
             SaveResult::Failed);
}

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, since they need no widgets.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_ProjectFile.moc"

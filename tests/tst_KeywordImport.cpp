/*
 * Tests the keyword reading core with no window. readKeywordFile, readKeywordBytes and
 * readKeywordDevice turn a path, bytes or a device into an ImportResult whose error and reason say
 * why nothing was read, or whose keywords, encoding, column, header and firstRow say what was. The
 * lower pieces are tested directly too: DelimitedReader's rows, looksLikeTable, pastedTable,
 * decodedPreview and the exclude list that is read in pieces. Fixtures are built here: encoded
 * text, zip archives written through minizip with a declared size of the test's choosing,
 * hand-made workbook parts, a named pipe and an endless device.
 */
#include "Files.h"
#include "Workbooks.h"
#include "core/ExcludeReader.h"
#include "core/KeywordImport.h"

#include <zip.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <variant>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvique;
using namespace testsupport;

Q_DECLARE_METATYPE(tarvique::ImportError)
Q_DECLARE_METATYPE(tarvique::ImportReason)
Q_DECLARE_METATYPE(tarvique::KeywordFormat)

namespace {

// Encodes with no byte order mark, so the rows without a BOM really lack one.
QByteArray encoded(const QString &text, const char *encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// Takes the encoding as an enum and always writes the byte order mark in front.
QByteArray withBom(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// A zip archive of one entry, stored as it is, which says it unpacks to `declaredSize`
// bytes (the true size when that is negative).
QByteArray zipOf(const QString &folder, const QString &entry, const QByteArray &content,
                 qint64 declaredSize = -1)
{
    // The archive is always written to the same file, removed first, so the bytes read back are
    // this archive's only.
    const QString path = folder + "/archive.zip";
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    zipFile zip = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    // If minizip cannot create the file, the fixture is empty bytes, which a row would read as an
    // empty file.
    if (!zip)
        return {};
    const QByteArray entryName = entry.toUtf8();
    // A raw entry lets the caller state the unpacked size: the content is stored as it is while
    // the entry claims declaredSize bytes and a CRC of 0.
    const bool raw = declaredSize >= 0;
    zip_fileinfo info{};
    // Method 0 stores the content uncompressed in both cases, so a raw entry's bytes are exactly
    // content.
    zipOpenNewFileInZip2(zip, entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                         raw ? 1 : 0);
    zipWriteInFileInZip(zip, content.constData(), unsigned(content.size()));
    if (raw)
        zipCloseFileInZipRaw(zip, uLong(declaredSize), 0);
    else
        zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    return readFile(path);
}

// A workbook as Excel lays it out, written part by part (deflated): a workbook part naming
// the sheets (each `<sheet>` element's attributes but its r:id), the sheets' XML and the
// shared strings (left out when empty).
QByteArray workbookOf(const QString &folder, const QStringList &sheetAttributes,
                      const QList<QByteArray> &sheets, const QByteArray &sharedStrings = {})
{
    // The namespaces match a real workbook part's, since the reader is expected to find sheets by
    // these names.
    QByteArray workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets>";
    QByteArray relationships = "<Relationships "
                               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<std::pair<QByteArray, QByteArray>> parts;
    // Sheets are numbered from 1: sheet i+1 gets sheetId and rId i+1 and the part
    // worksheets/sheet(i+1).xml.
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray number = QByteArray::number(i + 1);
        // value(i) gives an empty string when fewer attributes than sheets were passed, leaving
        // that sheet only its sheetId and r:id.
        workbook += "<sheet " + sheetAttributes.value(i).toUtf8() + " sheetId=\"" + number + "\" r:id=\"rId"
                    + number + "\"/>";
        relationships +=
            "<Relationship Id=\"rId" + number + "\" Target=\"worksheets/sheet" + number + ".xml\"/>";
        // Each sheet's rows are wrapped in sheetData; the worksheet element carries no namespace.
        parts.append({"xl/worksheets/sheet" + number + ".xml",
                      "<worksheet><sheetData>" + sheets[i] + "</sheetData></worksheet>"});
    }
    parts.append({"xl/workbook.xml", workbook + "</sheets></workbook>"});
    parts.append({"xl/_rels/workbook.xml.rels", relationships + "</Relationships>"});
    // A workbook of inline strings only needs no shared strings part, so an empty argument leaves
    // it out.
    if (!sharedStrings.isEmpty())
        parts.append({"xl/sharedStrings.xml", "<sst>" + sharedStrings + "</sst>"});

    const QString path = folder + "/workbook.zip";
    QFile::remove(path);
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    for (const auto &[name, content] : parts) {
        zip_fileinfo info{};
        // Deflated, so a workbook whose text counts as hundreds of MiB still makes a small file.
        zipOpenNewFileInZip(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, content.constData(), unsigned(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return readFile(path);
}

// A row of cells of shared string 0, each `<c>` with the attributes given.
QByteArray rowOf(const QList<QByteArray> &cellAttributes)
{
    QByteArray row = "<row>";
    for (const QByteArray &attributes : cellAttributes)
        row += "<c " + attributes + " t=\"s\"><v>0</v></c>";
    return row + "</row>";
}

// Endless keyword lines, as a pipe that never closes would give them.
class EndlessPipe : public QIODevice
{
public:
    // Opened unbuffered, so each read the reader makes reaches readData and bytesRead counts
    // exactly what was asked for.
    EndlessPipe() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    // Public so the endless-input test can check how far the reader went.
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 size) override
    {
        // The byte at offset n is 'a' for even n and a line feed for odd, counted from the
        // stream's start, so pieces join into "a\na\n…" however they are cut.
        for (qint64 i = 0; i < size; ++i)
            data[i] = (bytesRead + i) % 2 == 0 ? 'a' : '\n';
        bytesRead += size;
        return size;
    }
    // The device is read-only; any write fails.
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

class TestKeywordImport : public QObject
{
    Q_OBJECT

private slots:
    void excludeTableIsReadAcrossItsPieces();
    void everyEncodingReadsTheSameKeywords_data();
    void everyEncodingReadsTheSameKeywords();
    void textInNoEncodingIsLeftToTheUser_data();
    void textInNoEncodingIsLeftToTheUser();
    void previewShowsTheFirstLinesInTheChosenEncoding_data();
    void previewShowsTheFirstLinesInTheChosenEncoding();

    void delimitedRowsFollowRfc4180_data();
    void delimitedRowsFollowRfc4180();
    void tablesGiveTheChosenColumn_data();
    void tablesGiveTheChosenColumn();
    void pastedCellsGiveAColumnOrEveryCell_data();
    void pastedCellsGiveAColumnOrEveryCell();

    void workbooksGiveTheFirstSheetsCellsAsWritten_data();
    void workbooksGiveTheFirstSheetsCellsAsWritten();
    void workbooksGiveTheFirstVisibleSheet_data();
    void workbooksGiveTheFirstVisibleSheet();
    void cellReferencesAreExcelsColumns_data();
    void cellReferencesAreExcelsColumns();
    void sharedStringsCountInEveryCell_data();
    void sharedStringsCountInEveryCell();
    void filesAreReadByTheirContent_data();
    void filesAreReadByTheirContent();
    void textIsATableOnlyWhenMostLinesAgree_data();
    void textIsATableOnlyWhenMostLinesAgree();
    void strayQuoteIsNamedByItsLine();
    void aColumnNoRowHasIsRefused_data();
    void aColumnNoRowHasIsRefused();

    void badFilesAreRefusedWithTheirReason_data();
    void badFilesAreRefusedWithTheirReason();
    void keywordsTidyingToNothingAreRefusedWhenTidied_data();
    void keywordsTidyingToNothingAreRefusedWhenTidied();
    void unreadableFilesSayWhy_data();
    void unreadableFilesSayWhy();
    void permissionDeniedIsNamed();
    void endlessInputStopsAtTheLimit();

private:
    QTemporaryDir m_dir;
};

void TestKeywordImport::everyEncodingReadsTheSameKeywords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QByteArray>("encoding");

    // Holds two keywords with characters beyond the BMP and one accented Latin word, so only the
    // Unicode encodings and GB18030 can carry all of it.
    const QStringList all{"北京", "SEO 优化", "表情😀", "𠀀字", "café"};
    const QString text = all.join("\r\n") + "\r\n";
    const QStringList bmp{"北京", "SEO 优化", "手机壳"};
    const QString bmpText = bmp.join("\n");

    // Plain ASCII is reported as UTF-8.
    QTest::newRow("ASCII") << QByteArray("a\nb c\n") << QStringList{"a", "b c"} << QByteArray("UTF-8");
    QTest::newRow("UTF-8") << encoded(text, "UTF-8") << all << QByteArray("UTF-8");
    QTest::newRow("UTF-8 with BOM") << withBom(text, QStringConverter::Utf8) << all << QByteArray("UTF-8");
    QTest::newRow("UTF-16LE with BOM")
        << withBom(text, QStringConverter::Utf16LE) << all << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16BE with BOM")
        << withBom(text, QStringConverter::Utf16BE) << all << QByteArray("UTF-16BE");
    // With no BOM, UTF-16 must be recognised from the bytes alone.
    QTest::newRow("UTF-16LE without BOM") << encoded(text, "UTF-16LE") << all << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16BE without BOM") << encoded(text, "UTF-16BE") << all << QByteArray("UTF-16BE");
    // Chinese text only, joined by single line feeds with no final break: UTF-16 with no ASCII
    // letters to go by.
    QTest::newRow("UTF-16LE, Chinese only") << encoded(bmpText, "UTF-16LE") << bmp << QByteArray("UTF-16LE");
    QTest::newRow("UTF-32LE with BOM")
        << withBom(text, QStringConverter::Utf32LE) << all << QByteArray("UTF-32LE");
    const QStringList chinese{"北京", "上海", "广州"};
    const QString chineseText = chinese.join("\n") + "\n";
    QTest::newRow("UTF-16LE without BOM, Chinese lines")
        << encoded(chineseText, "UTF-16LE") << chinese << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16BE without BOM, Chinese lines")
        << encoded(chineseText, "UTF-16BE") << chinese << QByteArray("UTF-16BE");
    // GBK bytes are reported as GB18030, the superset they are read in.
    QTest::newRow("GBK") << encoded(bmpText, "GBK") << bmp << QByteArray("GB18030");
    QTest::newRow("GBK, Chinese lines") << encoded(chineseText, "GBK") << chinese << QByteArray("GB18030");
    const QStringList traditional{"台灣", "手機", "價格", "品牌", "評測"};
    QTest::newRow("Big5") << encoded(traditional.join("\r\n"), "Big5") << traditional << QByteArray("Big5");
    const QStringList japanese{"スマホ", "価格", "東京", "携帯電話"};
    QTest::newRow("Shift-JIS") << encoded(japanese.join("\n"), "Shift_JIS") << japanese
                               << QByteArray("Shift_JIS");
    const QStringList western{"café crème", "naïve résumé", "Zürich Straße", "entrée"};
    QTest::newRow("Windows-1252") << encoded(western.join("\n"), "windows-1252") << western
                                  << QByteArray("windows-1252");
    // GB18030 carries the characters beyond the BMP, so it reads the same list as the Unicode
    // rows.
    QTest::newRow("GB18030 beyond the BMP") << encoded(text, "GB18030") << all << QByteArray("GB18030");
}

void TestKeywordImport::everyEncodingReadsTheSameKeywords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keywords);
    QFETCH(QByteArray, encoding);

    const QString path = m_dir.filePath("keywords.txt");
    QVERIFY(writeFile(path, bytes));
    const ImportResult result = readKeywordFile(path);
    // On failure the message gives the reason's number.
    QVERIFY2(result.ok(), qPrintable(QString::number(int(result.reason))));
    QCOMPARE(result.keywords, keywords);
    QCOMPARE(result.encoding, encoding);
    // Plain lines are one column, with no header row.
    QCOMPARE(result.columnCount(), 1);
    QVERIFY(!result.header);
}

void TestKeywordImport::textInNoEncodingIsLeftToTheUser_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QStringList>("keywords"); // read in the chosen encoding

    // GBK text, on which the rows below append bytes no single encoding fits.
    const QByteArray gbk = encoded("北京\n上海", "GBK");
    QTest::newRow("a byte no encoding has")
        << gbk + "\n\xff\xff" << QByteArray("GB18030") << QStringList{"北京", "上海", "\uFFFD\uFFFD"};
    // What the preview shows too: nothing of a sequence the file's end cuts short.
    QTest::newRow("a sequence cut short at the end")
        << gbk + "\n\x81" << QByteArray("GB18030") << QStringList{"北京", "上海"};
    // A UTF-8 BOM does not settle the matter when the bytes after it are not UTF-8.
    QTest::newRow("a BOM before bytes that are no UTF-8")
        << QByteArray("\xEF\xBB\xBF"
                      "ab\n\xff")
        << QByteArray("UTF-8") << QStringList{"ab", "\uFFFD"};
    // Big5 text is valid GB18030 too, so only a byte GB18030 lacks leaves the choice to the
    // user; ICU's Big5 reads that byte as a private-use character.
    QTest::newRow("Big5 chosen") << encoded("台灣\n", "Big5") + "\xff" << QByteArray("Big5")
                                 << QStringList{"台灣", "\uF8F8"};
    // Read as one of them, the other half would be nonsense without an error.
    const QByteArray mixed = encoded("北京\n上海\n", "UTF-8") + encoded("广州\n深圳\n", "GBK");
    // The expected keywords come from the same decoder over the whole file, split on line feeds
    // with empty parts skipped, so the UTF-8 half is checked as GB18030 reads it.
    QTest::newRow("UTF-8 mixed with GBK")
        << mixed << QByteArray("GB18030")
        << QStringDecoder("GB18030").decode(mixed).operator QString().split('\n', Qt::SkipEmptyParts);
    // One short accented word is too little to choose an encoding by.
    QTest::newRow("Windows-1252, too little to tell")
        << encoded("café\n", "windows-1252") << QByteArray("windows-1252") << QStringList{"café"};
}

void TestKeywordImport::textInNoEncodingIsLeftToTheUser()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, chosen);
    QFETCH(QStringList, keywords);

    // Read with no encoding, each row must stop with UnknownEncoding and hand back its whole bytes
    // as the sample for the preview.
    const ImportResult detected = readKeywordBytes(bytes, KeywordFormat::Text);
    QCOMPARE(detected.error, ImportError::UnknownEncoding);
    QVERIFY(detected.keywords.isEmpty());
    QCOMPARE(detected.sample, bytes);

    // The second read passes the user's choice in the options and must succeed in it, reporting
    // that encoding.
    const ImportResult read = readKeywordBytes(bytes, KeywordFormat::Text, {.encoding = chosen});
    QVERIFY2(read.ok(), qPrintable(QString::number(int(read.reason))));
    QCOMPARE(read.keywords, keywords);
    QCOMPARE(read.encoding, chosen);
}

void TestKeywordImport::previewShowsTheFirstLinesInTheChosenEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("preview");

    const QByteArray gbk = encoded("北京\r\n上海\r\n广州\r\n", "GBK");
    // CR LF is shown as one line break, and the final break leaves no empty last line.
    QTest::newRow("GB18030") << gbk << QByteArray("GB18030") << 20 << "北京\n上海\n广州";
    // lines limits the preview: with 2 only the first two lines are shown.
    QTest::newRow("first two lines") << gbk << QByteArray("GB18030") << 2 << "北京\n上海";
    // Bytes UTF-8 cannot read show as U+FFFD, one for each byte here.
    QTest::newRow("UTF-8 shows what it cannot read")
        << QByteArray("a\n\xb1\xb1") << QByteArray("UTF-8") << 20 << "a\n\uFFFD\uFFFD";
}

void TestKeywordImport::previewShowsTheFirstLinesInTheChosenEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    QFETCH(int, lines);
    QFETCH(QString, preview);
    QCOMPARE(decodedPreview(bytes, encoding, lines), preview);
}

void TestKeywordImport::delimitedRowsFollowRfc4180_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("plain") << "a,b\nc,d"
                           << "," << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR LF, final break") << "a,b\r\nc,d\r\n"
                                        << "," << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    // A CR on its own ends a row just as LF or CR LF does.
    QTest::newRow("CR alone") << "a\rb"
                              << "," << QList<QStringList>{{"a"}, {"b"}};
    QTest::newRow("delimiter in quotes") << "\"北京,上海\",x"
                                         << "," << QList<QStringList>{{"北京,上海", "x"}};
    QTest::newRow("doubled quotes") << "\"他说\"\"好\"\"\",1"
                                    << "," << QList<QStringList>{{"他说\"好\"", "1"}};
    // A line break inside quotes stays in the cell exactly as written, CR LF included, and does
    // not end the row.
    QTest::newRow("line breaks in quotes") << "\"a\r\nb\",c\nd"
                                           << "," << QList<QStringList>{{"a\r\nb", "c"}, {"d"}};
    QTest::newRow("empty fields") << ",,\n,x,"
                                  << "," << QList<QStringList>{{"", "", ""}, {"", "x", ""}};
    QTest::newRow("empty quoted field") << "\"\",a"
                                        << "," << QList<QStringList>{{"", "a"}};
    // An empty line is a row of one empty cell, not skipped.
    QTest::newRow("empty line") << "a\n\nb"
                                << "," << QList<QStringList>{{"a"}, {""}, {"b"}};
    // A quote that does not start a field is an ordinary character.
    QTest::newRow("quote inside a field is a quote") << "5\"屏,x\"y"
                                                     << "," << QList<QStringList>{{"5\"屏", "x\"y"}};
    // Text after a closing quote is joined to the field: "a" then b gives ab.
    QTest::newRow("text after the closing quote stays") << "\"a\"b,c"
                                                        << "," << QList<QStringList>{{"ab", "c"}};
    // An opening quote never closed is kept as a character, and the line break after it ends the
    // row as usual.
    QTest::newRow("a quote never closed is a character") << "\"a,b\nc"
                                                         << "," << QList<QStringList>{{"\"a", "b"}, {"c"}};
    // Twenty line breaks inside one quoted field are still read as one field.
    QTest::newRow("20 lines in quotes")
        << "\"a" + QString("\nb").repeated(20) + "\",c"
        << "," << QList<QStringList>{{"a" + QString("\nb").repeated(20), "c"}};
    // With 21 the opening quote counts as stray: each of the 22 lines becomes its own row, the
    // last keeping its quote as a character before the comma.
    QTest::newRow("more than 20 lines in quotes: a stray quote")
        << "\"a" + QString("\nb").repeated(21) + "\",c"
        << ","
        << QList<QStringList>{{"\"a"}} + QList<QStringList>(20, {"b"}) + QList<QStringList>{{"b\"", "c"}};
    // With a tab delimiter a comma is an ordinary character, and a tab inside quotes stays in the
    // cell.
    QTest::newRow("tabs") << "a\tb,c\n\"d\te\"\tf"
                          << "\t" << QList<QStringList>{{"a", "b,c"}, {"d\te", "f"}};
}

void TestKeywordImport::delimitedRowsFollowRfc4180()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QList<QStringList>, rows);

    // Only the delimiter's first character is used.
    DelimitedReader reader(text, delimiter[0]);
    QList<QStringList> read;
    QStringList cells;
    // readRow refills cells each time and returns false once the text is used up.
    while (reader.readRow(cells))
        read.append(cells);
    QCOMPARE(read, rows);
}

void TestKeywordImport::tablesGiveTheChosenColumn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<KeywordFormat>("format");
    // -1 leaves the choice to the reader.
    QTest::addColumn<int>("column"); // asked for, -1 for the default
    // -1 leaves ImportOptions.header unset, so the reader decides from the header names.
    QTest::addColumn<int>("header"); // asked for: 1 yes, 0 no, -1 decided by the names
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("wasHeader");
    QTest::addColumn<QStringList>("firstRow");

    const QByteArray planner = "序号,关键词,出价\r\n1,手机,2.5\r\n2,\"手机,壳\",3\r\n";
    const QStringList plannerHead{"序号", "关键词", "出价"};
    // The header names column 1, so it is taken and the header row left out; a quoted comma stays
    // in its keyword.
    QTest::newRow("header names the column") << planner << KeywordFormat::Csv << -1 << -1
                                             << QStringList{"手机", "手机,壳"} << 1 << true << plannerHead;
    QTest::newRow("another column chosen")
        << planner << KeywordFormat::Csv << 2 << -1 << QStringList{"2.5", "3"} << 2 << true << plannerHead;
    // Told there is no header, the reader keeps the named column but reads its first cell as a
    // keyword too.
    QTest::newRow("header row taken when told")
        << planner << KeywordFormat::Csv << -1 << 0 << QStringList{"关键词", "手机", "手机,壳"} << 1 << false
        << plannerHead;
    // The name is matched in any case and with spaces around it; firstRow still shows the cell as
    // written.
    QTest::newRow("Keywords in any case")
        << QByteArray(" KEYWORDS ,volume\nshoes,10\n") << KeywordFormat::Csv << -1 << -1
        << QStringList{"shoes"} << 0 << true << QStringList{" KEYWORDS ", "volume"};
    QTest::newRow("关键词名称") << QByteArray("计划,关键词名称\n计划一,鲜花\n") << KeywordFormat::Csv << -1
                                << -1 << QStringList{"鲜花"} << 1 << true
                                << QStringList{"计划", "关键词名称"};
    QTest::newRow("关键词字面, tabs")
        << QByteArray("关键词字面\t匹配\n鲜花\t短语\n") << KeywordFormat::Tsv << -1 << -1
        << QStringList{"鲜花"} << 0 << true << QStringList{"关键词字面", "匹配"};
    QTest::newRow("no header: the first column")
        << QByteArray("a,1\nb,2\n") << KeywordFormat::Csv << -1 << -1 << QStringList{"a", "b"} << 0 << false
        << QStringList{"a", "1"};
    QTest::newRow("first row a header when told")
        << QByteArray("词,量\nb,2\n") << KeywordFormat::Csv << -1 << 1 << QStringList{"b"} << 0 << true
        << QStringList{"词", "量"};
    // Empty and missing cells in column 0 are skipped, a blank cell included, and the quoted
    // two-line cell becomes "c d".
    QTest::newRow("empty cells and short rows skipped")
        << QByteArray("a,x\n,y\nb\n \n\"c\nd\",z") << KeywordFormat::Csv << 0 << -1
        << QStringList{"a", "b", "c d"} << 0 << false << QStringList{"a", "x"};
    // The widest row sets the column count: firstRow is padded with empty cells to three.
    QTest::newRow("widest row counts") << QByteArray("a\nb,c,d\n") << KeywordFormat::Csv << -1 << -1
                                       << QStringList{"a", "b"} << 0 << false << QStringList{"a", "", ""};
    // Text whose lines all hold a tab is read as a table.
    QTest::newRow("text with tabs is a table")
        << QByteArray("关键词\t量\n手机\t1\n") << KeywordFormat::Text << -1 << -1 << QStringList{"手机"} << 0
        << true << QStringList{"关键词", "量"};
    // One tab among three lines is not a table: every line is a keyword, quotes and tab included.
    QTest::newRow("text: one tab among lines leaves lines")
        << QByteArray("手机\n\"苹果 手机\"\n价格\t10\n") << KeywordFormat::Text << -1 << -1
        << QStringList{"手机", "\"苹果 手机\"", "价格\t10"} << 0 << false << QStringList{"手机"};
    // Bytes of no named format are a CSV when commas split most lines.
    QTest::newRow("no name: a CSV") << QByteArray("关键词,出价\n手机,1\n电脑,2\n") << KeywordFormat::Unnamed
                                    << -1 << -1 << QStringList{"手机", "电脑"} << 0 << true
                                    << QStringList{"关键词", "出价"};
    // Tabs win when the lines agree on them, and the header picks column 1.
    QTest::newRow("no name: a TSV") << QByteArray("出价\t关键词\n1\t手机\n") << KeywordFormat::Unnamed << -1
                                    << -1 << QStringList{"手机"} << 1 << true
                                    << QStringList{"出价", "关键词"};
    // A comma in one line of three does not make a table.
    QTest::newRow("no name: lines with a comma")
        << QByteArray("手机,壳\n价格\n品牌\n") << KeywordFormat::Unnamed << -1 << -1
        << QStringList{"手机,壳", "价格", "品牌"} << 0 << false << QStringList{"手机,壳"};
    // Text whose first line is a header name loses that line; the empty line is skipped and the
    // comma stays in its keyword.
    QTest::newRow("text: commas stay, header line dropped")
        << QByteArray("关键词\n手机,壳\r\n\r\n价格") << KeywordFormat::Text << -1 << -1
        << QStringList{"手机,壳", "价格"} << 0 << true << QStringList{"关键词"};
}

void TestKeywordImport::tablesGiveTheChosenColumn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(KeywordFormat, format);
    QFETCH(int, column);
    QFETCH(int, header);
    QFETCH(QStringList, keywords);
    QFETCH(int, taken);
    QFETCH(bool, wasHeader);
    QFETCH(QStringList, firstRow);

    // The designated initializer sets column only; every other option keeps its default.
    ImportOptions options{.column = column};
    // header is set only when the row asks, so -1 leaves the choice to the reader.
    if (header >= 0)
        options.header = header == 1;
    const ImportResult result = readKeywordBytes(bytes, format, options);
    QVERIFY2(result.ok(), qPrintable(QString::number(int(result.reason))));
    QCOMPARE(result.keywords, keywords);
    QCOMPARE(result.column, taken);
    QCOMPARE(result.header, wasHeader);
    // firstRow is checked even when the header was not dropped, since it is what the column dialog
    // shows.
    QCOMPARE(result.firstRow, firstRow);
}

void TestKeywordImport::pastedCellsGiveAColumnOrEveryCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("firstColumn");
    QTest::addColumn<QStringList>("everyCell");

    // Excel's text: tabs, CR LF after every row, a cell with a line break in quotes.
    QTest::newRow("from Excel") << "手机\t10\r\n\"苹果\r\n手机\"\t20\r\n"
                                << 2 << 2 << QStringList{"手机", "苹果 手机"}
                                << QStringList{"手机", "10", "苹果 手机", "20"};
    // The second row starts with an empty cell and the third has one cell; empty cells give no
    // keyword either way.
    QTest::newRow("empty cells and a short row")
        << "a\t\tb\n\tc\nd" << 3 << 3 << QStringList{"a", "d"} << QStringList{"a", "b", "c", "d"};
    // A quote inside a cell is a character, as in the files.
    QTest::newRow("a quote inside a cell")
        << "5\"屏\t1" << 1 << 2 << QStringList{"5\"屏"} << QStringList{"5\"屏", "1"};
}

void TestKeywordImport::pastedCellsGiveAColumnOrEveryCell()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QStringList, firstColumn);
    QFETCH(QStringList, everyCell);

    // pastedTable is given decoded text, not bytes, since a paste has no encoding to detect.
    const PastedTable table = pastedTable(text);
    QCOMPARE(table.rows.size(), rows);
    QCOMPARE(table.columnCount(), columns);
    // keywords(false) gives the first column only, keywords(true) every non-empty cell, row by
    // row.
    QCOMPARE(table.keywords(false), firstColumn);
    QCOMPARE(table.keywords(true), everyCell);
}

void TestKeywordImport::workbooksGiveTheFirstSheetsCellsAsWritten_data()
{
    QTest::addColumn<bool>("inlineStrings");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("keywords");

    // The keyword column as written: the leading zeros of 0086 stay, since the cell is text.
    const QStringList words{"手机", "0086", "表情😀", "SEO 优化"};
    // The numbers column: 100.0 reads as 100, 0.1 + 0.2 as 0.3, and 12345678901 in full, not in
    // exponent form.
    const QStringList numbers{"100", "3.5", "0.3", "12345678901"};
    QTest::newRow("shared strings, keyword column") << false << -1 << words;
    QTest::newRow("inline strings, keyword column") << true << -1 << words;
    QTest::newRow("shared strings, numbers") << false << 2 << numbers;
    QTest::newRow("inline strings, numbers") << true << 2 << numbers;
}

void TestKeywordImport::workbooksGiveTheFirstSheetsCellsAsWritten()
{
    QFETCH(bool, inlineStrings);
    QFETCH(int, column);
    QFETCH(QStringList, keywords);

    // The third data row's empty cells are skipped, so four keywords come from five rows.
    const Sheet first{
        {QString("序号"), QString("关键词"), QString("搜索量")},
        {1.0, QString("手机"), 100.0},
        {2.0, QString("0086"), 3.5},
        {3.0, QString(), QString()},
        {4.0, QString("表情😀"), 0.1 + 0.2},
        {5.0, QString("SEO 优化"), 12345678901.0},
    };
    // The second sheet must be ignored: its cell never appears among the keywords.
    const Sheet second{{QString("关键词")}, {QString("第二张表")}};
    const QString path = m_dir.filePath("keywords.xlsx");
    QVERIFY(writeWorkbook(path, {first, second}, inlineStrings));

    const ImportResult result = readKeywordFile(path, {.column = column});
    QVERIFY2(result.ok(), qPrintable(QString::number(int(result.reason))));
    QCOMPARE(result.keywords, keywords);
    QVERIFY(result.header);
    QCOMPARE(result.firstRow, (QStringList{"序号", "关键词", "搜索量"}));
    // A workbook has no text encoding to report.
    QVERIFY(result.encoding.isEmpty());
}

void TestKeywordImport::workbooksGiveTheFirstVisibleSheet_data()
{
    // Each string is the whole attribute list of one sheet element, its name and its state.
    QTest::addColumn<QStringList>("sheets"); // each sheet's attributes
    QTest::addColumn<QString>("keyword");

    QTest::newRow("first visible") << QStringList{"name=\"a\"", "name=\"b\""} << "第一张";
    QTest::newRow("first hidden") << QStringList{"name=\"a\" state=\"hidden\"", "name=\"b\""} << "第二张";
    // veryHidden is skipped just as hidden is; an explicit visible counts as visible.
    QTest::newRow("first very hidden")
        << QStringList{"name=\"a\" state=\"veryHidden\"", "name=\"b\" state=\"visible\""} << "第二张";
    // With every sheet hidden the first sheet is read after all.
    QTest::newRow("all hidden: the first")
        << QStringList{"name=\"a\" state=\"hidden\"", "name=\"b\" state=\"hidden\""} << "第一张";
}

void TestKeywordImport::workbooksGiveTheFirstVisibleSheet()
{
    QFETCH(QStringList, sheets);
    QFETCH(QString, keyword);
    const QByteArray bytes =
        workbookOf(m_dir.path(), sheets,
                   {"<row><c r=\"A1\" t=\"inlineStr\"><is><t>第一张</t></is></c></row>",
                    "<row><c r=\"A1\" t=\"inlineStr\"><is><t>第二张</t></is></c></row>"});
    const ImportResult result = readKeywordBytes(bytes, KeywordFormat::Xlsx);
    QVERIFY2(result.ok(), qPrintable(QString::number(int(result.reason))));
    QCOMPARE(result.keywords, QStringList{keyword});
}

void TestKeywordImport::cellReferencesAreExcelsColumns_data()
{
    QTest::addColumn<QList<QByteArray>>("cells"); // the attributes of a row's cells
    // The expected column count, or 0 when the workbook must be refused as damaged.
    QTest::addColumn<int>("columns");             // 0: the file is damaged

    QTest::newRow("A1") << QList<QByteArray>{"r=\"A1\""} << 1;
    // A gap counts: cells at A and C make three columns.
    QTest::newRow("C1 after A1") << QList<QByteArray>{"r=\"A1\"", "r=\"C1\""} << 3;
    QTest::newRow("XFD, the last column") << QList<QByteArray>{"r=\"XFD1\""} << 16384;
    // A cell with no reference takes the column after the one before it, so B1 then a bare cell
    // gives three columns.
    QTest::newRow("no reference: after the one before") << QList<QByteArray>{"r=\"B1\"", ""} << 3;
    // Any reference past the last column, an unknown letter or a missing one, makes the whole
    // workbook damaged.
    QTest::newRow("XFE, beyond the last") << QList<QByteArray>{"r=\"XFE1\""} << 0;
    QTest::newRow("AAAA") << QList<QByteArray>{"r=\"AAAA1\""} << 0;
    QTest::newRow("full-width letters") << QList<QByteArray>{"r=\"ｚｚｚ1\""} << 0;
    QTest::newRow("small letters") << QList<QByteArray>{"r=\"a1\""} << 0;
    QTest::newRow("no letters") << QList<QByteArray>{"r=\"1\""} << 0;
    QTest::newRow("Greek capital") << QList<QByteArray>{"r=\"Ω1\""} << 0;
}

void TestKeywordImport::cellReferencesAreExcelsColumns()
{
    QFETCH(QList<QByteArray>, cells);
    QFETCH(int, columns);
    const QByteArray bytes = workbookOf(m_dir.path(), {"name=\"a\""}, {rowOf(cells)}, "<si><t>手机</t></si>");
    // Asks for the last column, where in each passing row a cell of string 0 lies, so exactly one
    // keyword comes back; for a damaged row this is -1, the default.
    const ImportResult result = readKeywordBytes(bytes, KeywordFormat::Xlsx, {.column = columns - 1});
    if (columns == 0) {
        QCOMPARE(result.error, ImportError::Damaged);
        QCOMPARE(result.reason, ImportReason::NotAWorkbook);
        return;
    }
    QVERIFY2(result.ok(), qPrintable(QString::number(int(result.reason))));
    QCOMPARE(result.columnCount(), columns);
    QCOMPARE(result.keywords, QStringList{"手机"});
}

void TestKeywordImport::sharedStringsCountInEveryCell_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<ImportReason>("reason");

    // A string of 1 MiB characters, shown in 200 cells, reaches the limit; in 201 it is past it.
    QTest::newRow("up to the limit") << 200 << ImportReason::None;
    QTest::newRow("past the limit") << 201 << ImportReason::WorkbookTextTooLarge;
}

// A small file whose cells show one long shared string many times: each cell counts the
// string's characters, and the string is held once.
void TestKeywordImport::sharedStringsCountInEveryCell()
{
    QFETCH(int, cells);
    QFETCH(ImportReason, reason);
    constexpr qsizetype kMiB = 1024 * 1024;
    // If the limit changes, this fails to compile rather than letting the two rows stop testing
    // its edge.
    static_assert(200 * kMiB == kWorkbookImportLimit);
    QByteArray rows;
    // One row per cell, all in column A, each showing shared string 0.
    for (int row = 1; row <= cells; ++row)
        rows += rowOf({"r=\"A" + QByteArray::number(row) + "\""});
    const QByteArray bytes =
        workbookOf(m_dir.path(), {"name=\"a\""}, {rows}, "<si><t>" + QByteArray(kMiB, 'a') + "</t></si>");
    // Deflated, the file stays under 64 KiB, so what is limited is the text the cells show, not
    // the file's size.
    QVERIFY(bytes.size() < 64 * 1024);
    const ImportResult result = readKeywordBytes(bytes, KeywordFormat::Xlsx);
    QCOMPARE(result.reason, reason);
    if (reason != ImportReason::None) {
        QCOMPARE(result.error, ImportError::TooLarge);
        QVERIFY(result.keywords.isEmpty());
        return;
    }
    QCOMPARE(result.keywords.size(), cells);
    // The first and last keywords share their data, so the long string is held once however many
    // cells show it.
    QVERIFY(result.keywords.constFirst().isSharedWith(result.keywords.constLast()));
}

void TestKeywordImport::filesAreReadByTheirContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: a workbook
    QTest::addColumn<ImportReason>("reason");

    // A real workbook is read whatever its name says.
    QTest::newRow("a workbook named .xls") << "book.xls" << QByteArray() << ImportReason::None;
    QTest::newRow("a workbook named .csv") << "book.csv" << QByteArray() << ImportReason::None;
    // The length is given because the bytes hold NULs, which would end a plain literal.
    QTest::newRow("an .xls") << "old.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12)
                             << ImportReason::Xls;
    QTest::newRow("encrypted, named .xlsx")
        << "secret.xlsx" << encryptedWorkbook() << ImportReason::Encrypted;
    // An encrypted workbook is reported as encrypted even when named .xls.
    QTest::newRow("encrypted, named .xls") << "secret.xls" << encryptedWorkbook() << ImportReason::Encrypted;
}

void TestKeywordImport::filesAreReadByTheirContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(ImportReason, reason);
    const QString path = m_dir.filePath(name);
    if (bytes.isEmpty())
        QVERIFY(writeWorkbook(path, {{{QString("关键词")}, {QString("手机")}}}));
    else
        QVERIFY(writeFile(path, bytes));
    const ImportResult result = readKeywordFile(path);
    QCOMPARE(result.reason, reason);
    if (reason == ImportReason::None)
        QCOMPARE(result.keywords, QStringList{"手机"});
    else
        QCOMPARE(result.error,
                 reason == ImportReason::Xls ? ImportError::UnsupportedXls : ImportError::Encrypted);
}

void TestKeywordImport::textIsATableOnlyWhenMostLinesAgree_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("table");

    QTest::newRow("one line starting with a tab") << "鲜花\n速递\n\t礼品"
                                                  << "\t" << false;
    QTest::newRow("one tab among lines") << "手机\n\"苹果 手机\"\n价格\t10\n"
                                         << "\t" << false;
    QTest::newRow("no tab") << "a\nb"
                            << "\t" << false;
    QTest::newRow("every line two cells") << "关键词\t量\n手机\t1\n"
                                          << "\t" << true;
    // Blank lines aside, three lines of four have a tab, which is enough.
    QTest::newRow("most lines, blank lines aside") << "a\tb\n\nc\td\n\ne\tf\ng\n"
                                                   << "\t" << true;
    // A quoted cell of two lines counts as one row, so both rows agree.
    QTest::newRow("a cell of two lines") << "手机\t10\r\n\"苹果\r\n手机\"\t20\r\n"
                                         << "\t" << true;
    // Two lines of four with a tab is not most of them.
    QTest::newRow("half the lines") << "a\tb\nc\nd\te\nf"
                                    << "\t" << false;
    QTest::newRow("commas") << "关键词,出价\n手机,1\n"
                            << "," << true;
    QTest::newRow("a comma in one keyword") << "手机,壳\n价格\n品牌"
                                            << "," << false;
}

void TestKeywordImport::textIsATableOnlyWhenMostLinesAgree()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(bool, table);
    QCOMPARE(looksLikeTable(text, delimiter[0]), table);
}

// One quote never closed leaves the other rows as they are, and says where it stands.
void TestKeywordImport::strayQuoteIsNamedByItsLine()
{
    // The second line opens a quote that never closes; the header names the first column.
    const QByteArray csv = "关键词,出价\n\"手机,1\n电脑,2\n平板,3";
    const ImportResult read = readKeywordBytes(csv, KeywordFormat::Csv);
    QVERIFY(read.ok());
    // The stray quote stays in the first keyword and the header is dropped; the rows after it are
    // read as rows.
    QCOMPARE(read.keywords, (QStringList{"\"手机", "电脑", "平板"}));
    QCOMPARE(read.strayQuoteLine, 2);

    // A paste keeps its header row, so four rows, and the first column includes its name.
    const PastedTable pasted = pastedTable(u"关键词\t出价\r\n\"手机\t1\r\n电脑\t2\r\n平板\t3");
    QCOMPARE(pasted.rows.size(), 4);
    QCOMPARE(pasted.keywords(false), (QStringList{"关键词", "\"手机", "电脑", "平板"}));
    QCOMPARE(pasted.strayQuoteLine, 2);

    // A quote closed before the comma is no stray quote: strayQuoteLine stays 0.
    const ImportResult clean = readKeywordBytes("关键词,出价\n\"手机,壳\",1\n", KeywordFormat::Csv);
    QCOMPARE(clean.strayQuoteLine, 0);
}

void TestKeywordImport::aColumnNoRowHasIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<KeywordFormat>("format");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columns");

    // Columns are counted from 0, so column 2 of a two-column file is past the end.
    QTest::newRow("third of two columns") << QByteArray("a,b\n1,2\n") << KeywordFormat::Csv << 2 << 2;
    // Plain lines are one column.
    QTest::newRow("second of plain lines") << QByteArray("a\nb\n") << KeywordFormat::Text << 1 << 1;
    QTest::newRow("a CSV without a name") << QByteArray("a,b\n1,2\n") << KeywordFormat::Unnamed << 2 << 2;
    // Only the widest row has three columns, so 3 is past them all.
    QTest::newRow("a column of the widest row only")
        << QByteArray("a\n1,2,3\n") << KeywordFormat::Csv << 3 << 3;
}

void TestKeywordImport::aColumnNoRowHasIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(KeywordFormat, format);
    QFETCH(int, column);
    QFETCH(int, columns);
    const ImportResult result = readKeywordBytes(bytes, format, {.column = column});
    QCOMPARE(result.error, ImportError::NoSuchColumn);
    QCOMPARE(result.reason, ImportReason::NoSuchColumn);
    // The result echoes the column asked for and the count there is, which lets the refusal say
    // how many columns there are.
    QCOMPARE(result.column, column);
    QCOMPARE(result.columnCount(), columns);
    QVERIFY(result.keywords.isEmpty());
}

void TestKeywordImport::badFilesAreRefusedWithTheirReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // 0 leaves the file as written; a positive size is reached by extending it with zero bytes.
    QTest::addColumn<qint64>("sparseSize"); // the file made this large, holes and all
    QTest::addColumn<ImportError>("error");
    QTest::addColumn<ImportReason>("reason");

    const ImportReason xls = ImportReason::Xls;
    const ImportReason notAWorkbook = ImportReason::NotAWorkbook;
    const ImportReason nothing = ImportReason::NoKeywords;
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12);
    const qint64 mib = 1024 * 1024;
    const QString folder = m_dir.path();

    // The .xls name alone is enough to refuse, whatever the content.
    QTest::newRow(".xls by name, text inside")
        << "old.xls" << QByteArray("关键词\n手机") << qint64(0) << ImportError::UnsupportedXls << xls;
    // The content wins over a .txt name.
    QTest::newRow(".xls renamed .txt") << "old.txt" << ole << qint64(0) << ImportError::UnsupportedXls << xls;
    // A file one byte past 64 MiB is refused by its size, which the result also reports.
    QTest::newRow("text beyond 64 MB") << "big.txt" << QByteArray("a\n") << qint64(64 * mib + 1)
                                       << ImportError::TooLarge << ImportReason::TextTooLarge;
    // Exactly 64 MiB is read, so the limit is inclusive; its zero bytes make it binary data.
    QTest::newRow("text of exactly 64 MB is read") << "full.txt" << QByteArray("a\n") << qint64(64 * mib)
                                                   << ImportError::Damaged << ImportReason::BinaryData;
    // Four stored bytes claiming 201 MiB are refused on the size claimed, before anything is
    // unpacked.
    QTest::newRow("zip bomb") << "bomb.xlsx" << zipOf(folder, "xl/worksheets/sheet1.xml", "<x/>", 201 * mib)
                              << qint64(0) << ImportError::TooLarge << ImportReason::WorkbookTooLarge;
    // An entry claiming fewer bytes than it holds is a damaged workbook, not a smaller one.
    QTest::newRow("entry lying about its size")
        << "liar.xlsx" << zipOf(folder, "xl/workbook.xml", "<workbook/>", 3) << qint64(0)
        << ImportError::Damaged << notAWorkbook;
    QTest::newRow("not a zip") << "text.xlsx" << QByteArray("关键词\n手机") << qint64(0)
                               << ImportError::Damaged << notAWorkbook;
    QTest::newRow("damaged zip") << "broken.xlsx" << QByteArray("PK\x03\x04 and then nothing useful")
                                 << qint64(0) << ImportError::Damaged << notAWorkbook;
    QTest::newRow("zip without a workbook") << "other.xlsx" << zipOf(folder, "readme.txt", "hello")
                                            << qint64(0) << ImportError::Damaged << notAWorkbook;
    QTest::newRow("workbook of broken XML")
        << "xml.xlsx" << zipOf(folder, "xl/workbook.xml", "<workbook><sheets") << qint64(0)
        << ImportError::Damaged << notAWorkbook;
    // An empty file, one of blank lines and a header alone are all refused as holding no keywords.
    QTest::newRow("empty file") << "empty.txt" << QByteArray() << qint64(0) << ImportError::Empty << nothing;
    QTest::newRow("blank lines only")
        << "blank.txt" << QByteArray("\r\n \r\n\r\n") << qint64(0) << ImportError::Empty << nothing;
    QTest::newRow("header only") << "head.csv" << QByteArray("关键词,出价\n") << qint64(0)
                                 << ImportError::Empty << nothing;
    // The length is given because the bytes hold NULs.
    QTest::newRow("binary data") << "image.txt" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << qint64(0) << ImportError::Damaged << ImportReason::BinaryData;
}

void TestKeywordImport::badFilesAreRefusedWithTheirReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    QFETCH(ImportError, error);
    QFETCH(ImportReason, reason);

    const QString path = m_dir.filePath(name);
    QVERIFY(writeFile(path, bytes));
    // QFile::resize extends the file with zero bytes, so a large file costs little to write.
    if (sparseSize > 0)
        QVERIFY(QFile::resize(path, sparseSize));
    const ImportResult result = readKeywordFile(path);
    QCOMPARE(result.error, error);
    QCOMPARE(result.reason, reason);
    // The reported size is checked only in the size row, where it must equal the file's length.
    if (reason == ImportReason::TextTooLarge)
        QCOMPARE(result.size, sparseSize);
    QVERIFY(result.keywords.isEmpty());
}

void TestKeywordImport::keywordsTidyingToNothingAreRefusedWhenTidied_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The tidy option left off, the blanks are kept as keywords.
    QTest::addColumn<QStringList>("untidied"); // read without tidying
    // With tidy set, an empty list means the file must be refused as empty.
    QTest::addColumn<QStringList>("tidied");   // read for tidying; empty: refused

    QTest::newRow("two blanks") << "a.txt" << QByteArray("\x20\x20\x0a") << QStringList{"  "}
                                << QStringList{};
    QTest::newRow("an ideographic space")
        << "b.txt" << QByteArray("\xe3\x80\x80") << QStringList{"\u3000"} << QStringList{};
    // Text holding a tab is read as a table: tabs are tried in a table's cells below.
    QTest::newRow("blanks of every kind")
        << "c.txt" << QByteArray(" \xe2\x80\x8b \n\xe3\x80\x80 \xef\xbb\xbf\n")
        << QStringList{" \u200B ", "\u3000 \uFEFF"} << QStringList{};
    // A keyword after an ideographic space survives, so only the blank-only line is left out.
    QTest::newRow("a keyword among them") << "d.txt"
                                          << QByteArray("  \n\xe3\x80\x80"
                                                        "a\n")
                                          << QStringList{"  ", "\u3000a"} << QStringList{"\u3000a"};
    // The third cell is a quoted tab; a tab inside a cell is blank too.
    QTest::newRow("a table's blank cells")
        << "f.tsv" << QByteArray("\x20\x20\tx\n\xe3\x80\x80\ty\n\"\t\"\tz\n")
        << QStringList{"  ", "\u3000", "\t"} << QStringList{};
    // The header row is dropped, and both cells of the keyword column are blank.
    QTest::newRow("a column of blanks") << "e.csv" << QByteArray("关键词,出价\n\xe3\x80\x80,1\n  ,2\n")
                                        << QStringList{"\u3000", "  "} << QStringList{};
}

// What the tidying would empty is left out only when the keywords are to be tidied.
void TestKeywordImport::keywordsTidyingToNothingAreRefusedWhenTidied()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, untidied);
    QFETCH(QStringList, tidied);

    const QString path = m_dir.filePath(name);
    QVERIFY(writeFile(path, bytes));
    // Read plainly the blank lines are kept, so nothing is refused.
    const ImportResult plain = readKeywordFile(path);
    QCOMPARE(plain.error, ImportError::None);
    QCOMPARE(plain.keywords, untidied);
    // Only the tidy option changes; the path and bytes are the same.
    const ImportResult forTidying = readKeywordFile(path, {.tidy = true});
    QCOMPARE(forTidying.keywords, tidied);
    if (tidied.isEmpty()) {
        QCOMPARE(forTidying.error, ImportError::Empty);
        QCOMPARE(forTidying.reason, ImportReason::NoKeywords);
    } else {
        QCOMPARE(forTidying.error, ImportError::None);
    }
}

void TestKeywordImport::unreadableFilesSayWhy_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ImportReason>("reason");
    QTest::newRow("missing") << "missing.txt" << ImportReason::Missing;
    // A folder named like a CSV is refused as a folder, not by its name.
    QTest::newRow("a folder") << "folder.csv" << ImportReason::Folder;
    QTest::newRow("a named pipe") << "pipe.txt" << ImportReason::Pipe;
    // An absolute path is used as it is.
    QTest::newRow("a device") << "/dev/zero" << ImportReason::Device;
}

void TestKeywordImport::unreadableFilesSayWhy()
{
    QFETCH(QString, path);
    QFETCH(ImportReason, reason);
    // mkpath succeeds when the folder already exists, so every row may run it.
    QVERIFY(QDir(m_dir.path()).mkpath("folder.csv"));
    const QString pipe = m_dir.filePath("pipe.txt");
    QVERIFY(QFile::exists(pipe) || ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // Opened, the pipe would wait for a writer for ever.
    const ImportResult result = readKeywordFile(path.startsWith('/') ? path : m_dir.filePath(path));
    QCOMPARE(result.error, ImportError::Unreadable);
    QCOMPARE(result.reason, reason);
}

// Root reads any file, so as root the reading is done by a child process that has become
// the user nobody.
void TestKeywordImport::permissionDeniedIsNamed()
{
    // Others may pass through the folder but not list it; the owner keeps full access.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner | QFileDevice::ExeOther));
    const QString path = m_dir.filePath("secret.txt");
    QVERIFY(writeFile(path, "手机\n"));
    // The owner may only write the file, so no one but root can read it.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // As an ordinary user the read is refused directly, with PermissionDenied and the NoPermission
    // reason.
    if (::getuid() != 0) {
        const ImportResult result = readKeywordFile(path);
        QCOMPARE(result.error, ImportError::PermissionDenied);
        QCOMPARE(result.reason, ImportReason::NoPermission);
        return;
    }
    constexpr uid_t kNobody = 65534;
    // The child drops to nobody; the parent stays root to check its exit status.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The group is given up before the user, since once the user is nobody the group can no
        // longer be changed.
        const bool denied = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0
                            && readKeywordFile(path).error == ImportError::PermissionDenied;
        ::_exit(denied ? 0 : 1);
    }
    int status = 0;
    // The child must end normally with status 0, which it gives only when the read was denied.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// Standard input that never ends is read up to the limit and refused, not read forever.
void TestKeywordImport::endlessInputStopsAtTheLimit()
{
    EndlessPipe pipe;
    // The device is read as plain text, as standard input would be.
    const ImportResult result = readKeywordDevice(&pipe, KeywordFormat::Text);
    QCOMPARE(result.error, ImportError::TooLarge);
    // Exactly one byte past the limit is read: enough to know the input is too large, and no more.
    QCOMPARE(pipe.bytesRead, kTextImportLimit + 1);
}

// An exclude list's table is read a piece at a time: a quoted cell of two lines across the
// first piece's end is one keyword all the same, as the import reads it.
void TestKeywordImport::excludeTableIsReadAcrossItsPieces()
{
    QTemporaryDir dir;
    // The header line names the column, so each line after it is a keyword.
    QByteArray text = "关键词\n";
    // The loop stops once the text reaches 1 MiB less 4 bytes, so the quoted two-line cell that
    // follows lands at about the 1 MiB mark.
    for (int line = 0; text.size() < (1 << 20) - 4; ++line)
        text += "已有" + QByteArray::number(line) + '\n';
    text += QStringLiteral("\"北京\n鲜花\"\n上海\n").toUtf8();
    const QString path = dir.filePath(QStringLiteral("old.csv"));
    QVERIFY(writeFile(path, text));
    // Read as an exclude list, in pieces, rather than by the import.
    const std::shared_ptr<ExcludeList> list = streamExcludeList(path);
    QVERIFY(list);
    // Both readings must find the same number of keywords, so the quoted cell is one keyword to
    // each.
    QCOMPARE(list->size(), readKeywordFile(path).keywords.size());
    for (const QString &line :
         {QStringLiteral("北京 鲜花"), QStringLiteral("上海"), QStringLiteral("已有0")}) {
        QString folded;
        // Each keyword is folded before it is looked up, as holdsFolded expects; the two-line cell
        // is looked up with a space where its line break was.
        appendFolded(line, folded);
        QVERIFY2(list->holdsFolded(folded), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestKeywordImport)
#include "tst_KeywordImport.moc"

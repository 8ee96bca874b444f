#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace tarvique {

// Reading keywords from files: plain text, CSV, TSV and Excel workbooks (.xlsx), in any
// common encoding: a BOM's, strict UTF-8, else what the detectors are sure of
// (detectedEncoding); when they are not, the user chooses. Every front end imports through these functions:
//
//     ImportResult result = readKeywordFile(path, {.column = 2});
//     if (!result.ok())
//         fail(path, wordingOf(result.reason, result.size, result.detail));
//     use(result.keywords);
//
// Standard input ("-" on a command line) goes through readKeywordDevice, which stops
// reading at the size limit.

// What a file holds, from its name; the reader also looks at the first bytes, so a workbook
// or an .xls renamed to .txt is still recognised. Text is a table of tabs when most of its
// lines hold the same number of them; Unnamed (standard input) is a table of tabs or of
// commas by the same rule.
enum class KeywordFormat { Text, Csv, Tsv, Xlsx, Xls, Unnamed };
KeywordFormat keywordFormatOf(const QString &path);

// The largest text file read, and the most a workbook may unpack to.
constexpr qint64 kTextImportLimit = 64LL * 1024 * 1024;
constexpr qint64 kWorkbookImportLimit = 200LL * 1024 * 1024;

struct ImportOptions {
    // The column to take, counted from 0; -1 takes the column headed 关键词, 关键词名称,
    // 关键词字面 or Keyword(s), or else the first.
    int column = -1;
    // Whether the first row is a header (and so no keyword); unset, it is one when one of
    // its cells is such a name.
    std::optional<bool> header;
    // Text only: read in this encoding (a name QStringDecoder knows, "GB18030", "Big5",
    // "Shift_JIS", "windows-1252"...) instead of detecting one. Bytes it cannot decode become U+FFFD, as the
    // user chose.
    QByteArray encoding;
    // Whether the keywords are tidied (tidyKeyword) once read: a line or cell that tidying
    // leaves blank is then no keyword, so a file of nothing else is refused as empty.
    bool tidy = false;
    // Read a file as this instead of as its name says; a workbook or an .xls is still known
    // by its first bytes.
    std::optional<KeywordFormat> format;
};

enum class ImportError {
    None,
    TooLarge,         // beyond kTextImportLimit, or a workbook unpacking beyond its limit
    Damaged,          // not a workbook, a part missing or broken, binary data in a text file
    Empty,            // no keyword in the file (or in the chosen column)
    Unreadable,       // missing, a folder, a pipe or device, or the system failed to read it
    PermissionDenied, // the user may not read the file
    UnsupportedXls,   // Excel 97-2003 (.xls)
    Encrypted,        // a workbook saved with a password
    UnknownEncoding,  // the text is in none of the detected encodings: ask the user
    NoSuchColumn,     // the column asked for is in no row
};

// Why a file gave no keywords, in more detail than ImportError: what each front end words.
enum class ImportReason {
    None,
    Missing,
    Folder,
    Pipe,   // a named pipe (FIFO), which would wait for a writer
    Device, // a character or block device, /dev/zero and the like
    Socket,
    NoPermission,
    SystemFailure,    // detail: the system's own words
    TextTooLarge,     // size: the file's size in bytes
    WorkbookTooLarge, // unpacks beyond kWorkbookImportLimit
    // Its cells refer to more than kWorkbookImportLimit characters (a shared string counts
    // in every cell that shows it).
    WorkbookTextTooLarge,
    NotAWorkbook,
    BinaryData, // a zero character in text
    NoKeywords,
    Xls,
    Encrypted,
    UndetectedEncoding,
    UnknownEncodingName, // detail: the name asked for
    NoSuchColumn,        // column: the one asked for; columnCount(): the file's
};
inline constexpr ImportReason kLastImportReason = ImportReason::NoSuchColumn;

struct ImportResult {
    // The keywords in file order, blank cells and lines left out; a line break inside a
    // cell becomes a blank, so every keyword is one line.
    QStringList keywords;
    // The first row, one entry for each column of the widest row: names the columns for a
    // choice. Plain text has one column. A table without keywords (Empty) still gives it.
    QStringList firstRow;
    int column = 0;      // the column taken
    bool header = false; // whether the first row was a header, and so not taken
    // The encoding the text was read in ("UTF-8", "UTF-16LE", "UTF-16BE", "GB18030", "Big5",
    // "Shift_JIS", "windows-1252" or the one asked for); empty for a workbook.
    QByteArray encoding;

    ImportError error = ImportError::None;
    ImportReason reason = ImportReason::None;
    qint64 size = 0; // with TextTooLarge
    QString detail;  // with SystemFailure and UnknownEncodingName
    // With UnknownEncoding: the first bytes of the file, for a preview in each encoding.
    QByteArray sample;
    // Of a table read: the line (from 1) of the first quote that opened a field and never
    // closed it; that quote was read as a plain character. 0 when there was none.
    qsizetype strayQuoteLine = 0;

    bool ok() const { return error == ImportError::None; }
    int columnCount() const { return int(firstRow.size()); }
};

ImportResult readKeywordFile(const QString &path, const ImportOptions &options = {});
// Reads the device to its end, but never more than the format's limit.
ImportResult readKeywordDevice(QIODevice *device, KeywordFormat format, const ImportOptions &options = {});
ImportResult readKeywordBytes(const QByteArray &bytes, KeywordFormat format,
                              const ImportOptions &options = {});

// Each row of a table's keyword as the import takes it: the first row decides the column
// (ImportOptions::column) and whether it is a header; a cell of several lines is one line.
class KeywordColumn
{
public:
    explicit KeywordColumn(const ImportOptions &options);
    // Nothing for the header, a blank cell (as ImportOptions::tidy has it) or one the row lacks.
    std::optional<QString> keywordOf(const QStringList &cells);
    int column() const { return m_column; }
    bool header() const { return m_header; }
    QStringList firstRow() const { return m_firstRow; }
    qsizetype widest() const { return m_widest; } // the most cells of a row

private:
    void takeFirstRow(const QStringList &cells);

    const ImportOptions m_options;
    QStringList m_firstRow;
    int m_column = 0;
    bool m_header = false;
    qsizetype m_rows = 0;
    qsizetype m_widest = 0;
};

// The first lines of the bytes read in an encoding, bad bytes shown as U+FFFD: a preview
// for choosing the encoding.
QString decodedPreview(QByteArrayView bytes, const QByteArray &encoding, int lines);

// Whether text is a table of cells split by the delimiter: most of its non-blank rows have
// the same number of cells, at least two. Lines that merely hold a delimiter somewhere are
// not one.
bool looksLikeTable(QStringView text, QChar delimiter);

// Cells copied from a spreadsheet: tab-separated rows as the clipboard holds them, cells
// with line breaks or quotes in double quotes.
struct PastedTable {
    QList<QStringList> rows;
    qsizetype strayQuoteLine = 0; // as in ImportResult

    qsizetype columnCount() const;
    // The first column's cells, or every cell row by row, as keyword lines: blank cells
    // left out, a line break inside a cell a blank.
    QStringList keywords(bool everyCell) const;
};
PastedTable pastedTable(QStringView text);

// Delimited text as RFC 4180 reads it, row by row: fields in double quotes may hold the
// delimiter, line breaks and doubled quotes; a quote inside an unquoted field is a quote.
// Rows end at CR LF, LF or CR; a final line break ends the last row.
//
// A quote that is not closed within kMaxQuotedLineBreaks line breaks, or not before the
// end, is a stray one (a keyword such as `"手机`): it is read as a plain character of an
// unquoted field, and the reading goes on as before it, later quotes pairing as usual. So
// one stray quote costs one cell its quote instead of swallowing the rest of the file.
class DelimitedReader
{
public:
    // Cells of several lines are addresses and ad texts of a few lines; twenty is more
    // than any of them, and all a stray quote can swallow.
    static constexpr int kMaxQuotedLineBreaks = 20;

    DelimitedReader(QStringView text, QChar delimiter);
    // The next row's cells; false after the last row.
    bool readRow(QStringList &cells);
    // The line (from 1) of the first stray quote read so far; 0 for none.
    qsizetype strayQuoteLine() const { return m_strayQuoteLine; }
    // Where the next row starts in the text.
    qsizetype position() const { return m_at; }

private:
    QString readField();
    std::optional<QString> readQuotedField();
    bool atRowEnd() const;
    void skipRowEnd();
    void noteStrayQuote(qsizetype at);

    QStringView m_text;
    QChar m_delimiter;
    qsizetype m_at = 0;
    qsizetype m_strayQuoteLine = 0;
};

} // namespace tarvique

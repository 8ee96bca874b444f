#pragma once

#include "core/Export.h"
#include "core/ExportProfile.h"

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace tarvique {

// Table rows as text: txt (the one field as it is), csv (RFC 4180: a field is quoted only
// when it holds the delimiter, a quote, CR or LF or starts or ends with a blank or tab;
// inner quotes doubled) or tsv (the same with tabs). The BOM first, the line end after every
// record. Text is gathered and encoded in large pieces; a character the encoding cannot hold
// stops the writing, never written as a stand-in. A Microsoft bulk file gets the Ad Group
// record of each ad group before its first keyword (AdGroupRecords).
//
// With the formula guard (csv and tsv only) a field that starts as a formula does
// (startsFormula) is written as OWASP's CSV-injection advice says: a single quote before it,
// the whole in double quotes, inner quotes doubled: =SUM(1) as "'=SUM(1)". A spreadsheet then
// shows it as text. https://owasp.org/www-community/attacks/CSV_Injection
class DelimitedText
{
public:
    DelimitedText(QIODevice &device, ExportFormat format, TextEncoding encoding, LineEnd eol,
                  bool formulaGuard = false);

    bool begin(const QList<QStringList> &headerRows);
    bool row(const TableRow &row);
    // Writes what is gathered.
    bool end();
    bool hitUnencodable() const { return m_writer.hitUnencodable(); }
    SaveError error() const { return m_writer.error(); }

private:
    bool record(const TableRow &row);
    void appendField(QStringView field);
    void appendQuoted(QStringView prefix, QStringView field);
    bool needsQuotes(QStringView field) const;
    bool endRecord();

    TextWriter m_writer;
    std::optional<AdGroupRecords> m_adGroupRecords; // msads-bulk only
    QByteArray m_byteOrderMark;
    QString m_pending;
    char16_t m_delimiter; // 0 for txt: one field, never quoted
    bool m_formulaGuard;
    QString m_eol;
};

// One file of an export, written through a temporary file beside it: the old file is
// replaced only by commit(), after everything was written; failed or discarded, it stays as
// it was and the temporary file is gone.
class ExportFile
{
public:
    virtual ~ExportFile() = default;

    // Opens the temporary file and writes the header rows.
    virtual bool begin(const QList<QStringList> &headerRows) = 0;
    virtual bool row(const TableRow &row) = 0;
    virtual SaveResult commit() = 0;
    virtual void discard() = 0;
    // Why begin() or row() failed.
    virtual SaveResult failure() const = 0;

    // A workbook or a text file, as the profile and the path's extension say.
    static std::unique_ptr<ExportFile> make(const QString &path, const ExportProfile &profile,
                                            qint64 expectedRows);
};

// How an export ended. When it failed, files before the failed one were written whole.
struct ExportResult {
    SaveResult::Outcome outcome = SaveResult::Saved;
    SaveError error;    // when Failed
    QString failedPath; // the file that could not be written
    int filesWritten = 0;
    // Once a split was written whole: the parts of an earlier, longer one removed
    // (staleExportParts), and those that could not be.
    QStringList removedParts;
    QStringList staleLeft;
};

// Writes phrases in a profile to a file, or with a split to numbered files of at most
// rowsPerPart rows each (exportPathAt), each with its own header. A file is committed as
// soon as it is full; the last one by finish(), which then removes the parts an earlier,
// longer split to the same path left (a failed or discarded export leaves them).
class ExportWriter
{
public:
    // phraseCount: of all runs to be written.
    ExportWriter(const QString &path, const ExportProfile &profile, const QString &mainKeyword,
                 qint64 phraseCount);
    ~ExportWriter();

    // Opens the first file, so a path that cannot be written is known before any work.
    bool begin();
    // line: the phrase's place among all (from 1), told when a workbook's cell cannot hold it.
    bool writePhrase(QStringView phrase, qint64 line);
    // The phrases that follow belong to another run: its main keyword names their campaign
    // and ad group unless the profile names them (KeywordTable).
    void startRun(const QString &mainKeyword);
    // The phrases that follow go into the ad group of this name (KeywordTable::nameAdGroup).
    void nameAdGroup(const QString &name);
    bool finish();
    // The file under way goes; files already committed stay.
    void discard();
    const ExportResult &result() const { return m_result; }

private:
    bool writeRow(const TableRow &row, qint64 line);
    bool openNextFile();
    bool commitFile();
    bool fail(const SaveResult &failure);
    QString pathInHand() const;

    ExportProfile m_profile;
    qint64 m_phraseCount;
    KeywordTable m_table;
    QString m_path;
    qint64 m_rowsPerFile;
    std::unique_ptr<ExportFile> m_file;
    qint64 m_rowsInFile = 0;
    ExportResult m_result;
};

// The first row an export writes for a phrase, headers aside, as one line: text formats as
// their file holds it (without BOM and line end), workbook cells (xlsx, cn-bulk) joined by " | ".
QString firstRowPreview(const ExportProfile &profile, const QString &mainKeyword, const QString &phrase);

// The encoding offered when the chosen one cannot hold the text: UTF-8, with the BOM for the
// formats Excel reads.
TextEncoding fallbackEncoding(ExportFormat format);

// Told how many phrases were written, every kExportProgressEvery of them; false stops the
// export: the file under way goes, files of a split already written stay.
using ExportProgress = std::function<bool(qint64 phrasesWritten)>;
inline constexpr qint64 kExportProgressEvery = 1024;

// The export of a keyword list (its phrases without numbers) in a profile. With a split,
// text the encoding cannot hold is found before any file is written.
ExportResult saveListExport(const QString &path, QStringView listText, const ExportProfile &profile,
                            const QString &mainKeyword, const ExportProgress &progress = {});

} // namespace tarvique

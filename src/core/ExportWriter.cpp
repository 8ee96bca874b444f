/*
 * Turns keyword phrases into export files. saveListExport drives an ExportWriter: begin() opens
 * the first file, and writePhrase() expands each phrase into table rows through KeywordTable and
 * hands them to the ExportFile in hand. finish() then commits the last file and removes the parts
 * an earlier split left. ExportFile::make picks an XlsxFile or a TextExportFile; the latter pairs
 * an OutputFile with a DelimitedText, which gathers fields in m_pending and writes them through
 * its TextWriter in large pieces. Every failure goes through fail(), which records outcome, error
 * and path in m_result and discards the file under way.
 */
#include "core/ExportWriter.h"

#include "core/Checked.h"
#include "core/PlatformRules.h"
#include "core/XlsxFile.h"

#include <QBuffer>
#include <QFile>

#include <limits>

namespace tarvique {

namespace {

// Text gathered before it is encoded and written: large enough that a write costs little
// per row, small enough to stay in the cache.
constexpr qsizetype kPendingCharacters = qsizetype(64) * 1024;

// Zero stands for txt: one field per record, never quoted and with no header. Tsv gets a tab, and
// every other format a comma.
char16_t delimiterOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Txt:
        return 0;
    case ExportFormat::Tsv:
        return u'\t';
    default:
        return u',';
    }
}

// A text file of the export, every write checked (see OutputFile).
class TextExportFile : public ExportFile
{
public:
    TextExportFile(const QString &path, const ExportProfile &profile)
        : m_file(path),
          m_text(m_file.device(), profile.format, profile.encoding, profile.eol, profile.csvGuard)
    {
    }

    bool begin(const QList<QStringList> &headerRows) override
    {
        // The header is written only once the temporary file is open.
        return m_file.open() && m_text.begin(headerRows);
    }
    bool row(const TableRow &row) override { return m_text.row(row); }
    SaveResult commit() override
    {
        // The gathered text must reach the file before commit; if it cannot, failure() gives the
        // reason and the old file stays.
        if (!m_text.end())
            return failure();
        const SaveError error = m_file.commit();
        return {error.reason == SaveError::None ? SaveResult::Saved : SaveResult::Failed, error};
    }
    void discard() override { m_file.discard(); }
    SaveResult failure() const override
    {
        // Unencodable is reported ahead of any write error. Before the file is open, the reason is
        // the open's own failure.
        if (m_text.hitUnencodable())
            return {SaveResult::Unencodable, {}};
        return {SaveResult::Failed, m_file.isOpen() ? m_text.error() : m_file.openFailure()};
    }

private:
    OutputFile m_file;
    DelimitedText m_text;
};

} // namespace

DelimitedText::DelimitedText(QIODevice &device, ExportFormat format, TextEncoding encoding, LineEnd eol,
                             bool formulaGuard)
    : m_writer(device, codecOf(encoding)),
      m_byteOrderMark(byteOrderMarkOf(encoding)),
      m_delimiter(delimiterOf(format)),
      m_formulaGuard(formulaGuard && (format == ExportFormat::Csv || format == ExportFormat::Tsv)),
      m_eol(eol == LineEnd::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n"))
{
    // endRecord() appends a whole record before it checks the size, so m_pending can pass
    // kPendingCharacters; the extra room covers that overshoot in the usual case.
    m_pending.reserve(kPendingCharacters + 4096);
    // Only the Microsoft bulk format carries AdGroupRecords; for every other format row() skips
    // that step.
    if (format == ExportFormat::MsAdsBulk)
        m_adGroupRecords.emplace();
}

bool DelimitedText::begin(const QList<QStringList> &headerRows)
{
    // The BOM goes out already encoded, ahead of anything gathered.
    if (!m_writer.writeEncoded(m_byteOrderMark))
        return false;
    if (m_delimiter == 0)
        return true; // txt has no header
    // Each header row becomes one record, with fields quoted by the same rules as data.
    for (const QStringList &header : headerRows) {
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (i > 0)
                m_pending += m_delimiter;
            appendField(header[i]);
        }
        if (!endRecord())
            return false;
    }
    return true;
}

bool DelimitedText::row(const TableRow &row)
{
    if (m_adGroupRecords) {
        // A non-null result is the ad group's record, written just before this row.
        const TableRow *adGroup = m_adGroupRecords->before(row);
        if (adGroup && !record(*adGroup))
            return false;
    }
    return record(row);
}

bool DelimitedText::record(const TableRow &row)
{
    for (int i = 0; i < row.count; ++i) {
        if (i > 0)
            m_pending += m_delimiter;
        appendField(row.fields[size_t(i)]);
    }
    return endRecord();
}

bool DelimitedText::end()
{
    // m_pending is emptied even when the write fails; resize(0) keeps its capacity for the next
    // piece.
    const bool written = m_writer.write(m_pending);
    m_pending.resize(0);
    return written;
}

void DelimitedText::appendField(QStringView field)
{
    // The guard is tested before needsQuotes, so a guarded field is quoted even when it holds no
    // delimiter.
    if (m_formulaGuard && startsFormula(field))
        appendQuoted(u"'", field);
    else if (needsQuotes(field))
        appendQuoted({}, field);
    else
        m_pending += field;
}

void DelimitedText::appendQuoted(QStringView prefix, QStringView field)
{
    m_pending += u'"';
    m_pending += prefix;
    for (QChar c : field) {
        // Inner quotes are doubled: a"b is written as "a""b".
        if (c == u'"')
            m_pending += u'"';
        m_pending += c;
    }
    m_pending += u'"';
}

bool DelimitedText::needsQuotes(QStringView field) const
{
    // An empty field is written as nothing rather than "".
    if (m_delimiter == 0 || field.isEmpty())
        return false;
    if (field.front() == u' ' || field.front() == u'\t' || field.back() == u' ' || field.back() == u'\t')
        return true;
    for (QChar c : field) {
        const char16_t unit = c.unicode();
        if (unit == m_delimiter || unit == u'"' || unit == u'\r' || unit == u'\n')
            return true;
    }
    return false;
}

bool DelimitedText::endRecord()
{
    m_pending += m_eol;
    // Text is written only once the gathered characters reach kPendingCharacters (64 × 1024 =
    // 65536). A record that brings m_pending to 65540 triggers end(), while one reaching 65000
    // returns true without writing.
    return m_pending.size() < kPendingCharacters || end();
}

std::unique_ptr<ExportFile> ExportFile::make(const QString &path, const ExportProfile &profile,
                                             qint64 expectedRows)
{
    if (writesWorkbook(profile.format, path))
        return std::make_unique<XlsxFile>(path, expectedRows);
    return std::make_unique<TextExportFile>(path, profile);
}

ExportWriter::ExportWriter(const QString &path, const ExportProfile &profile, const QString &mainKeyword,
                           qint64 phraseCount)
    : m_profile(profile),
      m_phraseCount(phraseCount),
      m_table(profile, mainKeyword, phraseCount),
      m_path(path),
      m_rowsPerFile(profile.split > 0 ? rowsPerPart(profile.split, rowsPerPhrase(profile))
                                      : std::numeric_limits<qint64>::max())
{
}

ExportWriter::~ExportWriter()
{
    // A writer destroyed before finish() leaves no temporary file; committed parts stay.
    discard();
}

bool ExportWriter::begin()
{
    // begin() opens a file only when none is in hand. writeRow can therefore call it for every
    // row, and after a commit it opens the next part.
    return m_file || openNextFile();
}

bool ExportWriter::writePhrase(QStringView phrase, qint64 line)
{
    bool written = true;
    // Once a row fails, the phrase's remaining rows are skipped; fail() has already discarded the
    // file.
    m_table.rowsOf(phrase, [&](const TableRow &row) { written = written && writeRow(row, line); });
    return written;
}

// Into the file in hand, or into the next one once that one is full.
bool ExportWriter::writeRow(const TableRow &row, qint64 line)
{
    // A full file is committed only when another row arrives. When the rows fill the last part
    // exactly, no empty extra part is opened, and finish() commits it.
    if (m_rowsInFile == m_rowsPerFile && !commitFile())
        return false;
    if (!begin())
        return false;
    ++m_rowsInFile;
    if (m_file->row(row))
        return true;
    SaveResult failure = m_file->failure();
    // Only the caller knows the phrase's line, so it is added here for the error to name.
    if (failure.error.reason == SaveError::CellTooLong)
        failure.error.line = line;
    return fail(failure);
}

void ExportWriter::startRun(const QString &mainKeyword)
{
    m_table.startRun(mainKeyword);
}

void ExportWriter::nameAdGroup(const QString &name)
{
    m_table.nameAdGroup(name);
}

// The parts of an earlier, longer split go only once every new part is in place.
bool ExportWriter::finish()
{
    // commitFile needs a file in hand, and begin() supplies one when none is.
    if (!begin() || !commitFile())
        return false;
    for (const QString &part : staleExportParts(m_path, m_profile, m_phraseCount, m_result.filesWritten))
        (QFile::remove(part) ? m_result.removedParts : m_result.staleLeft).append(part);
    return true;
}

void ExportWriter::discard()
{
    if (m_file)
        m_file->discard();
    m_file.reset();
}

bool ExportWriter::openNextFile()
{
    // More files than exportFileCount predicts means more phrases came than the constructor was
    // told.
    if (m_result.filesWritten >= exportFileCount(m_profile, m_phraseCount))
        return fail({SaveResult::Failed, {.reason = SaveError::MorePhrases}});
    // The expected rows are phrases × rows per phrase, saturating to the largest qint64 on
    // overflow and capped at the part size. For example, 10 phrases × 2 rows = 20, capped at a
    // part size of 8, gives 8.
    const qint64 rows = (Checked(m_phraseCount) * Checked(m_table.rowsPerPhrase()))
                            .value()
                            .value_or(std::numeric_limits<qint64>::max());
    m_file = ExportFile::make(pathInHand(), m_profile, std::min(m_rowsPerFile, rows));
    m_rowsInFile = 0;
    // The row count restarts for each file, and header rows are not counted.
    return m_file->begin(m_table.headerRows()) || fail(m_file->failure());
}

bool ExportWriter::commitFile()
{
    const SaveResult committed = m_file->commit();
    if (committed.outcome != SaveResult::Saved)
        return fail(committed);
    // filesWritten rises only on Saved, so pathInHand() then names the next part.
    m_file.reset();
    ++m_result.filesWritten;
    return true;
}

QString ExportWriter::pathInHand() const
{
    return exportPathAt(m_path, m_profile, m_phraseCount, m_result.filesWritten);
}

bool ExportWriter::fail(const SaveResult &failure)
{
    m_result.outcome = failure.outcome;
    m_result.error = failure.error;
    // filesWritten is not raised on failure, so this path is the file that failed.
    m_result.failedPath = pathInHand();
    discard();
    return false;
}

namespace {

// Whether the encoding holds every phrase of the list and every name the rows carry.
// Workbooks and UTF-16 hold all text.
bool fitsEncoding(const QString &path, QStringView listText, const ExportProfile &profile,
                  const QString &mainKeyword)
{
    // Workbooks and encodings that hold all text need no check.
    if (writesWorkbook(profile.format, path) || !encodesPieceByPiece(profile.encoding))
        return true;
    QString fixed = mainKeyword;
    // The fixed texts are joined by line feeds so that one firstUnencodableLine call checks them
    // all.
    for (const QString &text : {profile.campaign, profile.adgroup, profile.bid, profile.url})
        fixed += u'\n' + text;
    const QByteArray codec = codecOf(profile.encoding);
    return firstUnencodableLine(fixed, codec) < 0 && firstUnencodableLine(listText.toString(), codec) < 0;
}

} // namespace

QString firstRowPreview(const ExportProfile &profile, const QString &mainKeyword, const QString &phrase)
{
    KeywordTable table(profile, mainKeyword, 1);
    QString line;
    table.rowsOf(phrase, [&](const TableRow &row) {
        // Only the phrase's first row is kept; later rows return at once.
        if (!line.isNull())
            return;
        if (writesWorkbook(profile.format, {})) {
            // The string is empty but not null, so later rows stop even when this row has no
            // fields.
            line = QStringLiteral("");
            for (int i = 0; i < row.count; ++i)
                line += (i > 0 ? QStringLiteral(" | ") : QString()) + row.fields[size_t(i)];
            return;
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // begin() is not called, so neither a header nor a BOM is written; UTF-8 and LF let the
        // buffer be decoded with fromUtf8 and split on '\n'.
        DelimitedText text(buffer, profile.format, TextEncoding::Utf8, LineEnd::Lf, profile.csvGuard);
        text.row(row);
        text.end();
        // The row's own line: a Microsoft bulk file names the ad group in a record before it.
        line = QString::fromUtf8(buffer.data()).chopped(1).section(u'\n', -1);
    });
    return line;
}

TextEncoding fallbackEncoding(ExportFormat format)
{
    return defaultEncodingFor(format) == TextEncoding::Utf8Bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
}

ExportResult saveListExport(const QString &path, QStringView listText, const ExportProfile &profile,
                            const QString &mainKeyword, const ExportProgress &progress)
{
    // The result names the path, with no file written.
    if (profile.split > 0 && !fitsEncoding(path, listText, profile, mainKeyword))
        return {SaveResult::Unencodable, {}, path, 0};
    ExportWriter writer(path, profile, mainKeyword, exportPhraseCount(listText));
    bool goingOn = writer.begin();
    qint64 line = 0;
    forEachExportPhrase(listText, [&](QStringView phrase, bool) {
        // Phrases are numbered from 1. Once goingOn turns false, the remaining phrases are passed
        // over without writing, and a false from progress stops the export likewise.
        goingOn = goingOn && writer.writePhrase(phrase, ++line)
                  && (!progress || line % kExportProgressEvery != 0 || progress(line));
    });
    // A final progress call reports the total; only when it agrees does finish() commit. Otherwise
    // the writer's destructor discards the file under way.
    if (goingOn && (!progress || progress(line)))
        writer.finish();
    return writer.result();
}

} // namespace tarvique

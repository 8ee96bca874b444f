#include "core/KeywordImport.h"

#include "core/EncodingDetection.h"
#include "core/LineList.h"
#include "core/Tidy.h"
#include "core/Workbook.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>

#include <QHash>

#include <algorithm>

#include <sys/stat.h>

namespace tarvique {

namespace {

// How much of a text file the encoding preview looks at.
constexpr qsizetype kSampleBytes = qsizetype(64) * 1024;

ImportResult failure(ImportError error, ImportReason reason, const QString &detail = {})
{
    ImportResult result;
    result.error = error;
    result.reason = reason;
    result.detail = detail;
    return result;
}

ImportResult tooLarge(KeywordFormat format, qint64 size)
{
    if (format == KeywordFormat::Xlsx)
        return failure(ImportError::TooLarge, ImportReason::WorkbookTooLarge);
    ImportResult result = failure(ImportError::TooLarge, ImportReason::TextTooLarge);
    result.size = size;
    return result;
}

// A blank line or cell, or with tidying one of nothing but what tidying removes.
bool isNoKeyword(QStringView keyword, const ImportOptions &options)
{
    return isBlankKeyword(keyword) || (options.tidy && tidiesToBlank(keyword));
}

bool isKeywordHeader(const QString &cell)
{
    static const QStringList names{QStringLiteral("关键词"), QStringLiteral("关键词名称"),
                                   QStringLiteral("关键词字面"), QStringLiteral("keyword"),
                                   QStringLiteral("keywords")};
    return names.contains(cell.trimmed(), Qt::CaseInsensitive);
}

ImportResult noSuchColumn(int column, const QStringList &firstRow)
{
    ImportResult result = failure(ImportError::NoSuchColumn, ImportReason::NoSuchColumn);
    result.column = column;
    result.firstRow = firstRow;
    return result;
}

// Takes the rows of a table one at a time and keeps the chosen column's keywords.
class KeywordCollector
{
public:
    explicit KeywordCollector(const ImportOptions &options)
        : m_column(options)
    {
    }

    void addRow(const QStringList &cells)
    {
        if (std::optional<QString> keyword = m_column.keywordOf(cells))
            m_result.keywords.append(*std::move(keyword));
    }

    void noteStrayQuote(qsizetype line) { m_result.strayQuoteLine = line; }

    ImportResult finish()
    {
        m_result.firstRow = m_column.firstRow();
        m_result.firstRow.resize(std::max<qsizetype>(m_column.widest(), 1));
        m_result.column = m_column.column();
        m_result.header = m_column.header();
        if (m_result.column >= m_result.columnCount())
            return noSuchColumn(m_result.column, m_result.firstRow);
        if (m_result.keywords.isEmpty()) {
            ImportResult empty = failure(ImportError::Empty, ImportReason::NoKeywords);
            empty.firstRow = std::move(m_result.firstRow);
            return empty;
        }
        return std::move(m_result);
    }

private:
    KeywordColumn m_column;
    ImportResult m_result;
};

// Plain text, one keyword a line: the fast path for large lists, without a row per line.
ImportResult readLines(const QString &text, const ImportOptions &options)
{
    QStringList lines = linesOf(withPlainLineBreaks(text));
    ImportResult result;
    result.firstRow = QStringList{lines.value(0)};
    result.header = options.header.value_or(!lines.isEmpty() && isKeywordHeader(lines.constFirst()));
    if (options.column > 0)
        return noSuchColumn(options.column, result.firstRow);
    if (result.header && !lines.isEmpty())
        lines.removeFirst();
    lines.removeIf([&options](const QString &line) { return isNoKeyword(line, options); });
    if (lines.isEmpty())
        return failure(ImportError::Empty, ImportReason::NoKeywords);
    result.keywords = std::move(lines);
    return result;
}

ImportResult readDelimited(const QString &text, QChar delimiter, const ImportOptions &options)
{
    KeywordCollector keywords(options);
    DelimitedReader reader(text, delimiter);
    QStringList cells;
    while (reader.readRow(cells))
        keywords.addRow(cells);
    keywords.noteStrayQuote(reader.strayQuoteLine());
    return keywords.finish();
}

struct Decoded {
    QString text;
    bool clean = false;
};

Decoded decoded(QByteArrayView bytes, const char *encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    Decoded result;
    result.text = decoder.decode(bytes);
    result.clean = decoder.isValid() && !decoder.hasError();
    return result;
}

// The bytes as text in the encoding, when it reads them without error.
std::optional<std::pair<QByteArray, QString>> cleanText(QByteArrayView bytes, const QByteArray &encoding)
{
    Decoded text = decoded(bytes, encoding.constData());
    if (!text.clean)
        return std::nullopt;
    return std::pair(encoding, std::move(text.text));
}

// The text in its encoding: a BOM's alone, else strict UTF-8 (text holds no zero byte),
// else what the detectors are sure of; without an encoding when none reads it without error.
std::pair<QByteArray, QString> detectedText(QByteArrayView bytes)
{
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes))
        return cleanText(bytes, QStringConverter::nameForEncoding(*bom))
            .value_or(std::pair<QByteArray, QString>());
    if (!bytes.contains('\0')) {
        if (auto utf8 = cleanText(bytes, QByteArrayLiteral("UTF-8")))
            return *std::move(utf8);
    }
    const QByteArray detected = detectedEncoding(bytes);
    if (detected.isEmpty())
        return {};
    return cleanText(bytes, detected).value_or(std::pair<QByteArray, QString>());
}

// The cells' delimiter, or nothing for plain lines: by the name, else by what most lines
// hold.
std::optional<QChar> delimiterOf(const QString &text, KeywordFormat format)
{
    switch (format) {
    case KeywordFormat::Csv:
        return u',';
    case KeywordFormat::Tsv:
        return u'\t';
    case KeywordFormat::Unnamed:
        if (looksLikeTable(text, u'\t'))
            return u'\t';
        if (looksLikeTable(text, u','))
            return u',';
        return std::nullopt;
    default:
        if (looksLikeTable(text, u'\t'))
            return u'\t';
        return std::nullopt;
    }
}

ImportResult readText(const QByteArray &bytes, KeywordFormat format, const ImportOptions &options)
{
    auto [encoding, text] =
        options.encoding.isEmpty()
            ? detectedText(bytes)
            : std::pair(options.encoding, decoded(bytes, options.encoding.constData()).text);
    // Zero bytes in no UTF-16 are binary data, no text to choose an encoding for.
    if (encoding.isEmpty() && bytes.contains('\0'))
        return failure(ImportError::Damaged, ImportReason::BinaryData);
    if (encoding.isEmpty()) {
        ImportResult unknown = failure(ImportError::UnknownEncoding, ImportReason::UndetectedEncoding);
        unknown.sample = bytes.left(kSampleBytes);
        return unknown;
    }
    if (!QStringDecoder(encoding.constData()).isValid())
        return failure(ImportError::UnknownEncoding, ImportReason::UnknownEncodingName,
                       QString::fromLatin1(encoding));
    // A text file holds no zero character; one is binary data, not a keyword.
    if (text.contains(QChar(0)))
        return failure(ImportError::Damaged, ImportReason::BinaryData);
    const std::optional<QChar> delimiter = delimiterOf(text, format);
    ImportResult result = delimiter ? readDelimited(text, *delimiter, options) : readLines(text, options);
    result.encoding = encoding;
    return result;
}

ImportResult readWorkbook(const QByteArray &bytes, const ImportOptions &options)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    KeywordCollector keywords(options);
    switch (readFirstSheet(&device, kWorkbookImportLimit,
                           [&](const QStringList &cells) { keywords.addRow(cells); })) {
    case WorkbookOutcome::NotAWorkbook:
        return failure(ImportError::Damaged, ImportReason::NotAWorkbook);
    case WorkbookOutcome::TooLarge:
        return tooLarge(KeywordFormat::Xlsx, 0);
    case WorkbookOutcome::TextTooLarge:
        return failure(ImportError::TooLarge, ImportReason::WorkbookTextTooLarge);
    case WorkbookOutcome::Read:
        break;
    }
    return keywords.finish();
}

bool isOleCompoundFile(const QByteArray &bytes)
{
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// Excel saves a workbook with a password as an OLE compound file holding a stream named
// EncryptedPackage. The directory's entries are 128 bytes each, at multiples of 128 from
// the end of the 512-byte header, each a name in UTF-16LE and its length in bytes with the
// final zero; a cell of an .xls holding the name is not such an entry.
bool holdsEncryptedPackage(const QByteArray &bytes)
{
    constexpr qsizetype kHeaderBytes = 512;
    constexpr qsizetype kEntryBytes = 128;
    constexpr qsizetype kNameLengthAt = 0x40;
    QByteArray name;
    for (char c : QByteArrayView("EncryptedPackage"))
        name.append(c).append('\0');
    const char nameLength = char(name.size() + 2);
    for (qsizetype at = kHeaderBytes; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
        if (bytes.at(at + kNameLengthAt) == nameLength && bytes.at(at + kNameLengthAt + 1) == '\0'
            && QByteArrayView(bytes).sliced(at, name.size()) == name)
            return true;
    }
    return false;
}

// What the first bytes say, whatever the name: a zip is a workbook, an OLE compound file
// an .xls; anything else is what its name says (and an .xls that is neither, an .xls).
KeywordFormat sniffedFormat(const QByteArray &bytes, KeywordFormat named)
{
    if (bytes.startsWith("PK\x03\x04"))
        return KeywordFormat::Xlsx;
    if (isOleCompoundFile(bytes))
        return KeywordFormat::Xls;
    return named;
}

qint64 limitOf(KeywordFormat format)
{
    // A packed workbook is never larger than what it unpacks to; an .xls may be one.
    return format == KeywordFormat::Xlsx || format == KeywordFormat::Xls ? kWorkbookImportLimit
                                                                         : kTextImportLimit;
}

// Opening a pipe waits for a writer and a device may never end: only regular files (and
// what a link points to) are read.
std::optional<ImportReason> notRegularFile(const QString &path)
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt; // opening it says why
    if (S_ISFIFO(status.st_mode))
        return ImportReason::Pipe;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return ImportReason::Device;
    if (S_ISSOCK(status.st_mode))
        return ImportReason::Socket;
    return std::nullopt;
}

ImportResult openFailure(const QString &path, const QFile &file)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failure(ImportError::Unreadable, ImportReason::Missing);
    if (info.isDir())
        return failure(ImportError::Unreadable, ImportReason::Folder);
    if (!info.isReadable())
        return failure(ImportError::PermissionDenied, ImportReason::NoPermission);
    return failure(ImportError::Unreadable, ImportReason::SystemFailure, file.errorString());
}

} // namespace

KeywordFormat keywordFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv")
        return KeywordFormat::Csv;
    if (suffix == u"tsv")
        return KeywordFormat::Tsv;
    if (suffix == u"xlsx")
        return KeywordFormat::Xlsx;
    if (suffix == u"xls")
        return KeywordFormat::Xls;
    return KeywordFormat::Text;
}

ImportResult readKeywordFile(const QString &path, const ImportOptions &options)
{
    const KeywordFormat format = options.format.value_or(keywordFormatOf(path));
    if (const std::optional<ImportReason> reason = notRegularFile(path))
        return failure(ImportError::Unreadable, *reason);
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return openFailure(path, file);
    return readKeywordDevice(&file, format, options);
}

ImportResult readKeywordDevice(QIODevice *device, KeywordFormat format, const ImportOptions &options)
{
    const qint64 limit = limitOf(format);
    // Sequential devices (a pipe) tell their size only by being read.
    if (!device->isSequential() && device->size() > limit)
        return tooLarge(format, device->size());
    const QByteArray bytes = device->read(limit + 1);
    if (bytes.size() > limit)
        return tooLarge(format, device->isSequential() ? bytes.size() : device->size());
    const auto *file = qobject_cast<QFileDevice *>(device);
    if (file && file->error() != QFileDevice::NoError)
        return failure(ImportError::Unreadable, ImportReason::SystemFailure, file->errorString());
    return readKeywordBytes(bytes, format, options);
}

ImportResult readKeywordBytes(const QByteArray &bytes, KeywordFormat format, const ImportOptions &options)
{
    if (bytes.isEmpty())
        return failure(ImportError::Empty, ImportReason::NoKeywords);
    const KeywordFormat sniffed = sniffedFormat(bytes, format);
    switch (sniffed) {
    case KeywordFormat::Xls:
        if (isOleCompoundFile(bytes) && holdsEncryptedPackage(bytes))
            return failure(ImportError::Encrypted, ImportReason::Encrypted);
        return failure(ImportError::UnsupportedXls, ImportReason::Xls);
    case KeywordFormat::Xlsx:
        return readWorkbook(bytes, options);
    case KeywordFormat::Text:
    case KeywordFormat::Csv:
    case KeywordFormat::Tsv:
    case KeywordFormat::Unnamed:
        break;
    }
    if (bytes.size() > kTextImportLimit)
        return tooLarge(format, bytes.size());
    return readText(bytes, sniffed, options);
}

QString decodedPreview(QByteArrayView bytes, const QByteArray &encoding, int lines)
{
    QStringDecoder decoder(encoding.constData());
    const QString text = decoder.decode(bytes.first(std::min(bytes.size(), kSampleBytes)));
    return linesOf(withPlainLineBreaks(text)).mid(0, lines).join(u'\n');
}

qsizetype PastedTable::columnCount() const
{
    qsizetype widest = 0;
    for (const QStringList &row : rows)
        widest = std::max(widest, row.size());
    return widest;
}

QStringList PastedTable::keywords(bool everyCell) const
{
    QStringList keywords;
    for (const QStringList &row : rows) {
        for (const QString &cell : everyCell ? row : row.mid(0, 1)) {
            QString keyword = singleLine(cell);
            if (!isBlankKeyword(keyword))
                keywords.append(std::move(keyword));
        }
    }
    return keywords;
}

PastedTable pastedTable(QStringView text)
{
    PastedTable table;
    DelimitedReader reader(text, u'\t');
    QStringList cells;
    while (reader.readRow(cells))
        table.rows.append(cells);
    table.strayQuoteLine = reader.strayQuoteLine();
    return table;
}

bool looksLikeTable(QStringView text, QChar delimiter)
{
    if (!text.contains(delimiter))
        return false;
    QHash<qsizetype, qsizetype> rowsByWidth;
    qsizetype rows = 0;
    DelimitedReader reader(text, delimiter);
    QStringList cells;
    while (reader.readRow(cells)) {
        if (cells.size() == 1 && cells.constFirst().trimmed().isEmpty())
            continue;
        ++rows;
        ++rowsByWidth[cells.size()];
    }
    for (auto width = rowsByWidth.cbegin(); width != rowsByWidth.cend(); ++width) {
        if (width.key() >= 2 && width.value() * 2 > rows)
            return true;
    }
    return false;
}

KeywordColumn::KeywordColumn(const ImportOptions &options)
    : m_options(options)
{
}

std::optional<QString> KeywordColumn::keywordOf(const QStringList &cells)
{
    m_widest = std::max(m_widest, cells.size());
    if (m_rows++ == 0) {
        takeFirstRow(cells);
        if (m_header)
            return std::nullopt;
    }
    if (m_column >= cells.size())
        return std::nullopt;
    // Without a line break the cell is taken as it is: a workbook's shared string stays
    // one string however many cells show it.
    const QString &cell = cells[m_column];
    QString keyword = hasLineBreak(cell) ? singleLine(cell) : cell;
    if (isNoKeyword(keyword, m_options))
        return std::nullopt;
    return keyword;
}

void KeywordColumn::takeFirstRow(const QStringList &cells)
{
    m_firstRow = cells;
    const qsizetype named = std::find_if(cells.begin(), cells.end(), isKeywordHeader) - cells.begin();
    const bool hasHeaderName = named < cells.size();
    m_header = m_options.header.value_or(hasHeaderName);
    if (m_options.column >= 0)
        m_column = m_options.column;
    else
        m_column = hasHeaderName ? int(named) : 0;
}

DelimitedReader::DelimitedReader(QStringView text, QChar delimiter)
    : m_text(text),
      m_delimiter(delimiter)
{
}

bool DelimitedReader::readRow(QStringList &cells)
{
    cells.clear();
    if (m_at >= m_text.size())
        return false;
    cells.append(readField());
    while (m_at < m_text.size() && m_text[m_at] == m_delimiter) {
        ++m_at;
        cells.append(readField());
    }
    skipRowEnd();
    return true;
}

QString DelimitedReader::readField()
{
    if (m_at < m_text.size() && m_text[m_at] == u'"') {
        const qsizetype quote = m_at;
        if (std::optional<QString> field = readQuotedField())
            return *std::move(field);
        noteStrayQuote(quote);
        m_at = quote;
    }
    const qsizetype from = m_at;
    while (m_at < m_text.size() && m_text[m_at] != m_delimiter && !atRowEnd())
        ++m_at;
    return m_text.sliced(from, m_at - from).toString();
}

// After the closing quote, anything up to the delimiter belongs to the field as it stands,
// as spreadsheets read `"a"b`. Nothing when the quote is a stray one.
std::optional<QString> DelimitedReader::readQuotedField()
{
    QString field;
    ++m_at;
    int lineBreaks = 0;
    bool closed = false;
    while (m_at < m_text.size() && !closed) {
        const QChar c = m_text[m_at++];
        if (c == u'\n' || (c == u'\r' && (m_at == m_text.size() || m_text[m_at] != u'\n')))
            ++lineBreaks;
        if (lineBreaks > kMaxQuotedLineBreaks)
            return std::nullopt;
        if (c != u'"') {
            field += c;
        } else if (m_at < m_text.size() && m_text[m_at] == u'"') {
            field += u'"';
            ++m_at;
        } else {
            closed = true;
        }
    }
    if (!closed)
        return std::nullopt;
    while (m_at < m_text.size() && m_text[m_at] != m_delimiter && !atRowEnd())
        field += m_text[m_at++];
    return field;
}

bool DelimitedReader::atRowEnd() const
{
    return m_text[m_at] == u'\n' || m_text[m_at] == u'\r';
}

void DelimitedReader::noteStrayQuote(qsizetype at)
{
    if (m_strayQuoteLine > 0)
        return;
    const QStringView before = m_text.first(at);
    m_strayQuoteLine = before.count(u'\n') + before.count(u'\r') - before.count(u"\r\n") + 1;
}

void DelimitedReader::skipRowEnd()
{
    if (m_at < m_text.size() && m_text[m_at] == u'\r')
        ++m_at;
    if (m_at < m_text.size() && m_text[m_at] == u'\n')
        ++m_at;
}

} // namespace tarvique

#include "core/ExcludeReader.h"

#include "core/EncodingDetection.h"
#include "core/Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <functional>

namespace tarvique {

namespace {

constexpr qint64 kPieceBytes = qint64(1) << 20;

using RowTaker = std::function<void(const QStringList &cells)>;

// Delimited text handed over a piece at a time, its rows read as in the whole text: a row is
// read once more line breaks follow its start than a quoted field may span.
class DelimitedRows
{
public:
    DelimitedRows(QChar delimiter, RowTaker take)
        : m_delimiter(delimiter),
          m_take(std::move(take))
    {
    }

    void add(QStringView text)
    {
        m_text += text;
        readRows(settledEnd());
    }

    void finish() { readRows(m_text.size()); }

private:
    qsizetype settledEnd() const
    {
        qsizetype at = m_text.size();
        for (int breaks = 0; breaks <= DelimitedReader::kMaxQuotedLineBreaks + 1 && at > 0; ++breaks)
            at = m_text.lastIndexOf(u'\n', at - 1);
        return std::max<qsizetype>(at, 0);
    }

    void readRows(qsizetype until)
    {
        DelimitedReader reader(m_text, m_delimiter);
        QStringList cells;
        while (reader.position() < until && reader.readRow(cells))
            m_take(cells);
        m_text.remove(0, reader.position());
    }

    QChar m_delimiter;
    RowTaker m_take;
    QString m_text;
};

// Every piece of a file from its start; false when it cannot be read to its end.
template <typename Take>
bool forEachPiece(QFile &file, Take take)
{
    if (!file.seek(0))
        return false;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kPieceBytes);
        if (piece.isEmpty())
            return false;
        take(QByteArrayView(piece));
    }
    return true;
}

// Whether the encoding reads every byte of the file without error.
bool readsCleanly(QFile &file, const QByteArray &encoding)
{
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid())
        return false;
    QString text; // decoding happens as the result is taken
    const bool read = forEachPiece(file, [&](QByteArrayView piece) {
        if (!decoder.hasError())
            text = decoder.decode(piece);
    });
    return read && !decoder.hasError();
}

// The encoding as the import finds it (a BOM's, strict UTF-8 for bytes without a zero, else
// what the detectors say of the first piece), when the whole file reads in it without error;
// empty otherwise.
QByteArray encodingOf(QFile &file, QByteArrayView head)
{
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(head))
        return QStringConverter::nameForEncoding(*bom);
    if (!head.contains('\0') && readsCleanly(file, "UTF-8"))
        return "UTF-8";
    const QByteArray detected = detectedEncoding(head);
    return !detected.isEmpty() && readsCleanly(file, detected) ? detected : QByteArray();
}

// A list of keywords in a plain text file, read a piece at a time so that only its bytes and
// the list's own copy are ever held. Nothing for anything else (tables, workbooks, an
// encoding not found, a file that cannot be read).
std::shared_ptr<ExcludeList> readPlainList(const QString &path)
{
    QFile file(path);
    if (keywordFormatOf(path) != KeywordFormat::Text || !QFileInfo(path).isFile()
        || QFileInfo(path).size() > kTextImportLimit || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(kPieceBytes);
    qsizetype lines = 1;
    bool binary = false;
    if (!forEachPiece(file, [&](QByteArrayView piece) {
            lines += piece.count('\n');
            binary = binary || piece.contains('\0');
        }))
        return nullptr;
    const QByteArray encoding = encodingOf(file, head);
    if (encoding.isEmpty() || (binary && !encoding.startsWith("UTF-16")))
        return nullptr;
    QStringDecoder start(encoding.constData(), QStringDecoder::Flag::Stateless);
    if (looksLikeTable(QString(start.decode(head)), u'\t'))
        return nullptr; // a table's column is the import's to choose
    auto list = std::make_shared<ExcludeList>();
    list->reserve(file.size(), lines);
    QStringDecoder decoder(encoding.constData());
    QString rest;
    const bool read = forEachPiece(file, [&](QByteArrayView piece) {
        rest += decoder.decode(piece);
        const qsizetype lastBreak = rest.lastIndexOf(u'\n');
        for (QStringView line : QStringView(rest).first(lastBreak + 1).tokenize(u'\n'))
            list->addLine(line.endsWith(u'\r') ? line.chopped(1) : line);
        rest.remove(0, lastBreak + 1);
    });
    list->addLine(rest);
    return read ? list : nullptr;
}

// A table of text, a piece at a time; false when the import is to say what is wrong with it.
bool readTable(QFile &file, KeywordFormat format, const QByteArray &encodingAsked, const RowTaker &take)
{
    const QByteArray head = file.read(kPieceBytes);
    const QByteArray encoding = encodingAsked.isEmpty() ? encodingOf(file, head) : encodingAsked;
    if (encoding.isEmpty() || !file.seek(0))
        return false;
    QStringDecoder decoder(encoding.constData());
    const QString headText =
        QStringDecoder(encoding.constData(), QStringDecoder::Flag::Stateless).decode(head);
    if (headText.contains(QChar(0)))
        return false; // binary data
    const QChar delimiter = format == KeywordFormat::Csv ? u',' : u'\t';
    if (format == KeywordFormat::Text && !looksLikeTable(headText, delimiter))
        return false; // plain lines are the plain reader's
    DelimitedRows rows(delimiter, take);
    while (!file.atEnd()) {
        const QString text = decoder.decode(file.read(kPieceBytes));
        if (text.contains(QChar(0)))
            return false;
        rows.add(text);
    }
    rows.finish();
    return file.error() == QFileDevice::NoError;
}

bool readTableOrWorkbook(const QString &path, const ImportOptions &options, const RowTaker &take)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.peek(4) == QByteArrayView("PK\x03\x04"))
        return readFirstSheet(&file, kWorkbookImportLimit, take) == WorkbookOutcome::Read;
    const KeywordFormat format = options.format.value_or(keywordFormatOf(path));
    return format != KeywordFormat::Xlsx && format != KeywordFormat::Xls && format != KeywordFormat::Unnamed
           && file.size() <= kTextImportLimit && readTable(file, format, options.encoding, take);
}

// Each row's keyword cell as the import picks it, into the list as it is read.
std::shared_ptr<ExcludeList> readKeywordColumn(const QString &path, const ImportOptions &options)
{
    auto list = std::make_shared<ExcludeList>();
    KeywordColumn column(options);
    const bool read = readTableOrWorkbook(path, options, [&](const QStringList &cells) {
        if (const std::optional<QString> keyword = column.keywordOf(cells))
            list->addLine(*keyword);
    });
    return read && list->size() > 0 ? list : nullptr;
}

} // namespace

std::shared_ptr<ExcludeList> streamExcludeList(const QString &path, const ImportOptions &options)
{
    if (std::shared_ptr<ExcludeList> plain = readPlainList(path))
        return plain;
    return readKeywordColumn(path, options);
}

ExcludeReading readExcludeFile(const QString &path)
{
    if (std::shared_ptr<ExcludeList> list = streamExcludeList(path))
        return {std::move(list), {}};
    // What is wrong with it, as the import words it; or a file the readers above leave to it.
    ImportResult imported = readKeywordFile(path);
    if (!imported.ok())
        return {nullptr, std::move(imported)};
    auto list = std::make_shared<ExcludeList>();
    for (const QString &line : std::as_const(imported.keywords))
        list->addLine(line);
    return {std::move(list), {}};
}

} // namespace tarvique

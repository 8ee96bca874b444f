/*
 * Reads the first sheet of an .xlsx workbook, a zip archive of XML parts, into a callback one row
 * at a time. readFirstSheet opens the archive and checks its unpacked size, finds the sheet Excel
 * opens on through workbook.xml and its relationships, loads the shared strings, then streams the
 * sheet part through SheetReader without unpacking it whole. SheetReader turns each row into cell
 * texts placed by column, resolving shared-string indexes and formatting numbers. It stops at the
 * first bad cell reference or once the cells' text passes the limit. XML errors and damaged or
 * unmatched parts read as NotAWorkbook.
 */
#include "core/Workbook.h"

#include "core/ZipArchive.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

namespace tarvique {

namespace {

bool isHidden(const QXmlStreamAttributes &sheet)
{
    const QStringView state = sheet.value(QStringLiteral("state"));
    return state == u"hidden" || state == u"veryHidden";
}

QString relationshipIdOf(const QXmlStreamAttributes &sheet)
{
    // The sheet's r:id is matched by its local name "id" with a namespace of any kind, so a plain
    // id attribute with no namespace is passed over.
    for (const QXmlStreamAttribute &attribute : sheet) {
        if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    }
    return {};
}

// The relationship id of the sheet Excel opens on: the first visible one, or the first of
// all when every sheet is hidden.
QString firstSheetId(const QByteArray &workbook)
{
    QXmlStreamReader xml(workbook);
    std::optional<QString> first;
    // The first visible sheet returns at once; a hidden one is only remembered as the fallback. A
    // workbook with no sheet element gives an empty id.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        const QXmlStreamAttributes sheet = xml.attributes();
        if (!isHidden(sheet))
            return relationshipIdOf(sheet);
        if (!first)
            first = relationshipIdOf(sheet);
    }
    return first.value_or(QString());
}

// The part a workbook relationship points to, as a path inside the archive.
QString relationshipTarget(const QByteArray &relationships, const QString &id)
{
    QXmlStreamReader xml(relationships);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship"
            || xml.attributes().value(QStringLiteral("Id")) != id)
            continue;
        const QString target = xml.attributes().value(QStringLiteral("Target")).toString();
        // "/xl/worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"; a relative
        // "worksheets/sheet1.xml" is taken from xl/ and also becomes "xl/worksheets/sheet1.xml".
        return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    return {};
}

// The text of the element the reader stands on: its t elements joined, phonetic guides
// (rPh) left out.
QString stringItem(QXmlStreamReader &xml)
{
    QString text;
    // The element's own name is kept so the loop ends at its matching end tag, whether it is si or
    // is. Rich-text runs each hold a t, so <r><t>ab</t></r><r><t>c</t></r> gives "abc"; the
    // phonetic count skips any t inside rPh.
    const QString element = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == element)
            break;
        if (xml.isStartElement() && xml.name() == u"rPh")
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == u"rPh")
            --phonetic;
        else if (xml.isStartElement() && xml.name() == u"t" && phonetic == 0)
            text += xml.readElementText();
    }
    return text;
}

// A workbook of numbers alone has none.
std::optional<QStringList> sharedStrings(void *zip)
{
    const ZipPart part = readZipPart(zip, QStringLiteral("xl/sharedStrings.xml"));
    QStringList strings;
    // A missing part is no fault: an empty list follows, and any shared-string cell then reads as
    // empty.
    if (!part.found)
        return strings;
    if (!part.intact)
        return std::nullopt;
    QXmlStreamReader xml(part.bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings.append(stringItem(xml));
    }
    if (xml.hasError())
        return std::nullopt;
    return strings;
}

// Excel's last column, XFD.
constexpr int kColumnCount = 16384;

// "C7" -> 2; nothing unless the reference starts with A to XFD in ASCII capitals.
std::optional<int> columnOf(QStringView reference)
{
    int column = 0;
    qsizetype letters = 0;
    for (; letters < reference.size() && reference[letters] >= u'A' && reference[letters] <= u'Z';
         ++letters) {
        // The bound is checked after each letter, so a long run of capitals cannot overflow: "XFD"
        // is (24*26+6)*26+4 = 16384, giving column 16383, while "XFE" reaches 16385 and fails.
        // "AA1" gives 27, so 26; a lowercase "c7" has no letters and fails.
        column = column * 26 + (reference[letters].unicode() - u'A' + 1);
        if (column > kColumnCount)
            return std::nullopt;
    }
    if (letters == 0)
        return std::nullopt;
    return column - 1;
}

// A number as Excel shows it in General format: 13 stays 13, 3.50 becomes 3.5.
QString numberText(const QString &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Fifteen significant digits: "3.50" gives "3.5", "13" stays "13"; text that is not a number
    // is returned unchanged.
    return ok ? QString::number(number, 'g', 15) : value;
}

// The three methods share m_outcome: once any of them sets it off Read, every loop stops. The
// shared strings are held by reference and must outlive the reader.
class SheetReader
{
public:
    SheetReader(QIODevice *sheet, const QStringList &strings, qint64 textLimit)
        : m_xml(sheet),
          m_strings(strings),
          m_textLimit(textLimit)
    {
    }

    WorkbookOutcome read(const std::function<void(const QStringList &cells)> &row)
    {
        // A row is passed on only if it completed with the outcome still Read, so the row that
        // broke the limit is never delivered.
        while (!m_xml.atEnd() && m_outcome == WorkbookOutcome::Read) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == u"row") {
                const QStringList cells = readRow();
                if (m_outcome == WorkbookOutcome::Read)
                    row(cells);
            }
        }
        // An XML error outranks whatever outcome was stored.
        return m_xml.hasError() ? WorkbookOutcome::NotAWorkbook : m_outcome;
    }

private:
    QStringList readRow()
    {
        QStringList cells;
        while (!m_xml.atEnd() && m_outcome == WorkbookOutcome::Read) {
            m_xml.readNext();
            if (m_xml.isEndElement() && m_xml.name() == u"row")
                break;
            if (!m_xml.isStartElement() || m_xml.name() != u"c")
                continue;
            // A cell without a reference follows the one before it.
            const QXmlStreamAttributes attributes = m_xml.attributes();
            // Example: cells at A and C followed by one without a reference gives cells.size() 3,
            // so column D.
            const std::optional<int> column = attributes.hasAttribute(QStringLiteral("r"))
                                                  ? columnOf(attributes.value(QStringLiteral("r")))
                                                  : std::optional<int>(int(cells.size()));
            // columnOf already caps referenced cells; this bound is reached only by unreferenced
            // cells counted past XFD.
            if (!column || *column >= kColumnCount) {
                m_outcome = WorkbookOutcome::NotAWorkbook;
                break;
            }
            put(cells, *column, readCell());
        }
        return cells;
    }

    // A shared string stays shared: a thousand cells of it hold one copy, though each
    // counts its characters.
    void put(QStringList &cells, int column, const QString &text)
    {
        // The count runs across every row of the sheet, not one row, and grows before the check,
        // so the cell that crosses the limit is never stored.
        m_characters += text.size();
        if (m_characters > m_textLimit) {
            m_outcome = WorkbookOutcome::TextTooLarge;
            return;
        }
        // Gaps fill with empty strings; a later cell naming an earlier column overwrites it.
        if (cells.size() <= column)
            cells.resize(column + 1);
        cells[column] = text;
    }

    QString readCell()
    {
        // The type is read while the reader still stands on the c start element; the loop below
        // moves past it.
        const QString type = m_xml.attributes().value(QStringLiteral("t")).toString();
        QString value;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isEndElement() && m_xml.name() == u"c")
                break;
            if (m_xml.isStartElement() && m_xml.name() == u"v")
                value = m_xml.readElementText();
            else if (m_xml.isStartElement() && m_xml.name() == u"is")
                value = stringItem(m_xml);
        }
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            // An unparsable, negative or out-of-range index gives empty text, not an error.
            return ok && index >= 0 && index < m_strings.size() ? m_strings[index] : QString();
        }
        // A cell with no t attribute is a number.
        if (type.isEmpty() || type == u"n")
            return numberText(value);
        return value; // inline strings, formula strings, booleans, errors, dates: as written
    }

    QXmlStreamReader m_xml;
    const QStringList &m_strings;
    const qint64 m_textLimit;
    qint64 m_characters = 0;
    WorkbookOutcome m_outcome = WorkbookOutcome::Read;
};

} // namespace

WorkbookOutcome readFirstSheet(QIODevice *device, qint64 unpackedLimit,
                               const std::function<void(const QStringList &cells)> &row)
{
    // The size check comes before any part is read, so an oversized archive is refused without
    // unpacking.
    const ZipArchive zip = openZipArchive(device);
    if (!zip)
        return WorkbookOutcome::NotAWorkbook;
    if (!fitsUnpacked(zip.get(), unpackedLimit))
        return WorkbookOutcome::TooLarge;
    const ZipPart workbook = readZipPart(zip.get(), QStringLiteral("xl/workbook.xml"));
    const ZipPart relationships = readZipPart(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook.intact || !relationships.intact)
        return WorkbookOutcome::NotAWorkbook;
    // No sheet id, no matching relationship, or damaged shared strings all end here as
    // NotAWorkbook.
    const QString sheetPath = relationshipTarget(relationships.bytes, firstSheetId(workbook.bytes));
    const std::optional<QStringList> strings = sharedStrings(zip.get());
    if (sheetPath.isEmpty() || !strings)
        return WorkbookOutcome::NotAWorkbook;
    // The sheet, the largest part, is unpacked as its rows are read: a damaged one is told
    // at its end.
    ZipPartReader sheet(zip.get(), sheetPath);
    if (!sheet.isOpen())
        return WorkbookOutcome::NotAWorkbook;
    // The same limit serves for the cells' text, counted in characters.
    const WorkbookOutcome outcome = SheetReader(&sheet, *strings, unpackedLimit).read(row);
    // Damage shows only at the stream's end: rows already handed to the callback stay delivered
    // even when the result turns to NotAWorkbook.
    return outcome == WorkbookOutcome::Read && !sheet.intact() ? WorkbookOutcome::NotAWorkbook : outcome;
}

} // namespace tarvique

/*
 * Reads back an .xlsx for the tests by running a separate program per part, with the file and the
 * part's name as arguments and the part's bytes on its output, then parsing that XML with
 * QXmlStreamReader. readWorkbook takes the sheet names from xl/workbook.xml, then fetches
 * xl/worksheets/sheetN.xml for N from 1 to the number of names. It returns at the first missing
 * part with read still false. Only when every part is there does it search the styles for a bold
 * element and set read.
 */
#include "Workbook.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace testsupport {

namespace {

// The part unzipped by QuaZip, in a program of its own (see zip_part.cpp); empty when missing.
QByteArray partOf(const QString &path, const QString &name)
{
    QProcess unzip;
    unzip.start(QStringLiteral(TARVIQUE_ZIP_PART), {path, name});
    // A timeout of 60 s, a crash or a nonzero exit all give empty bytes, which readWorkbook treats
    // as a missing part.
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

QStringList sheetNamesOf(const QByteArray &workbookXml)
{
    QStringList names;
    QXmlStreamReader xml(workbookXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet")
            names.append(xml.attributes().value(QStringLiteral("name")).toString());
    }
    return names;
}

// Column index of a cell reference: "A1" 0, "C7" 2, "AA3" 26.
int columnOf(QStringView reference)
{
    int column = 0;
    for (QChar c : reference) {
        if (!c.isLetter())
            break;
        // Leading letters are read as base-26 digits with A as 1, stopping at the first digit:
        // "AA3" gives 1 × 26 + 1 = 27, then 26 after the final minus one. Only uppercase letters
        // give these values.
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

Sheet sheetOf(const QByteArray &sheetXml)
{
    Sheet sheet;
    QXmlStreamReader xml(sheetXml);
    int column = 0;
    bool styled = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            sheet.rows.append(QStringList());
        } else if (xml.name() == u"c") {
            const QXmlStreamAttributes attributes = xml.attributes();
            column = columnOf(attributes.value(QStringLiteral("r")));
            const QStringView type = attributes.value(QStringLiteral("t"));
            // A cell with no t attribute, as a plain number has, counts here too.
            if (type != u"inlineStr" && type != u"s" && type != u"str")
                ++sheet.nonStringCells;
            styled = attributes.hasAttribute(QStringLiteral("s"));
            // The check against the last entry adds the current row at most once, however many of
            // its cells carry s.
            if (styled && (sheet.boldRows.isEmpty() || sheet.boldRows.last() != sheet.rows.size() - 1))
                sheet.boldRows.append(int(sheet.rows.size() - 1));
        } else if (xml.name() == u"t") {
            QStringList &row = sheet.rows.last();
            // Pads with empty strings up to the column of the last <c>, so cells left out of the
            // XML stay empty in the row.
            while (row.size() <= column)
                row.append(QString());
            row[column] = xml.readElementText();
        }
    }
    return sheet;
}

} // namespace

Workbook readWorkbook(const QString &path)
{
    Workbook book;
    const QByteArray workbookXml = partOf(path, QStringLiteral("xl/workbook.xml"));
    if (workbookXml.isEmpty())
        return book;
    book.sheetNames = sheetNamesOf(workbookXml);
    // Sheet parts are taken as numbered from 1 in the workbook's order of names.
    for (qsizetype i = 1; i <= book.sheetNames.size(); ++i) {
        const QByteArray sheetXml = partOf(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i));
        if (sheetXml.isEmpty())
            return book;
        book.sheets.append(sheetOf(sheetXml));
    }
    book.stylesHaveBold = partOf(path, QStringLiteral("xl/styles.xml")).contains("<b/>");
    book.read = true;
    return book;
}

} // namespace testsupport

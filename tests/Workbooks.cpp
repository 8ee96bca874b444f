/*
 * Builds input files for the tests. writeWorkbook turns each Sheet of Cell variants into a
 * worksheet with libxlsxwriter: numbers as numbers, nonempty text as UTF-8 strings, and empty text
 * as no cell at all. encryptedWorkbook assembles only a compound file's header and three directory
 * entries naming its streams.
 */
#include "Workbooks.h"

#include <QFile>

#include <xlsxwriter.h>

namespace testsupport {

namespace {

void writeCell(lxw_worksheet *worksheet, int row, int column, const Cell &cell)
{
    if (const double *number = std::get_if<double>(&cell)) {
        worksheet_write_number(worksheet, lxw_row_t(row), lxw_col_t(column), *number, nullptr);
    } else if (!std::get<QString>(cell).isEmpty()) {
        const QByteArray text = std::get<QString>(cell).toUtf8();
        worksheet_write_string(worksheet, lxw_row_t(row), lxw_col_t(column), text.constData(), nullptr);
    }
}

} // namespace

bool writeWorkbook(const QString &path, const QList<Sheet> &sheets, bool inlineStrings)
{
    lxw_workbook_options options{};
    // Constant-memory mode is the writer's inline-string mode; without it strings go to the shared
    // table.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new_opt(name.constData(), &options);
    if (!workbook)
        return false;
    for (const Sheet &sheet : sheets) {
        lxw_worksheet *worksheet = workbook_add_worksheet(workbook, nullptr);
        for (int row = 0; row < sheet.size(); ++row) {
            for (int column = 0; column < sheet[row].size(); ++column)
                writeCell(worksheet, row, column, sheet[row][column]);
        }
    }
    // The file is written out only at close, so failures of the whole write show up in this return
    // code.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

QByteArray encryptedWorkbook()
{
    // The eight signature bytes, then zeros filling the 512-byte header.
    QByteArray file("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.resize(512, '\0');
    for (const char *stream : {"Root Entry", "EncryptionInfo", "EncryptedPackage"}) {
        QByteArray entry;
        // Each ASCII name becomes UTF-16LE by following every byte with a zero.
        for (const char *c = stream; *c; ++c)
            entry.append(*c).append('\0');
        // The stored length counts the name's bytes plus a two-byte terminator: "Root Entry" gives
        // 10 × 2 + 2 = 22.
        const char length = char(entry.size() + 2);
        // Each directory entry is 128 bytes, with the name at its start and the length at 0x40.
        entry.resize(128, '\0');
        entry[0x40] = length;
        entry[0x42] = 2; // a stream
        file += entry;
    }
    return file;
}

} // namespace testsupport

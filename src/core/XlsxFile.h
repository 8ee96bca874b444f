#pragma once

#include "core/ExportWriter.h"

#include <QStringEncoder>
#include <QTemporaryFile>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tarvique {

// An export file as an Excel workbook, written by libxlsxwriter in its constant-memory mode:
// every cell a string (so "0086" and "3-5" stay text), the header bold, column A wide, and
// past 1,048,575 rows under a header the rows go on in a new sheet 关键词 (2) with the
// header again. The workbook is written to a temporary file beside the target, renamed
// over it only when the library reports success and its sheets read back whole; a device or
// a pipe (see writesStraightInto) gets the finished workbook's bytes instead.
class XlsxFile : public ExportFile
{
public:
    static constexpr qint64 kRowsPerSheet = 1'048'576;
    static constexpr qsizetype kMaxCellCharacters = 32'767;

    XlsxFile(const QString &path, qint64 expectedRows);
    ~XlsxFile() override;

    bool begin(const QList<QStringList> &headerRows) override;
    bool row(const TableRow &row) override;
    SaveResult commit() override;
    void discard() override;
    SaveResult failure() const override { return m_failure; }

private:
    bool addSheet();
    bool writeRow(const QStringView *fields, int count, lxw_format *format);
    bool failWith(int error);
    bool failWith(const SaveError &reason);
    bool replaceTarget();
    bool copyIntoTarget();

    bool m_straight; // into a device or a pipe: the finished workbook is copied in
    QString m_target;
    bool m_zip64;
    bool m_replaced = false;
    QTemporaryFile m_temporary;
    QByteArray m_temporaryName;
    QByteArray m_folder;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    QList<QStringList> m_headerRows;
    int m_sheets = 0;
    quint32 m_row = 0;
    QByteArray m_cell;
    QStringEncoder m_utf8{QStringConverter::Utf8};
    SaveResult m_failure{SaveResult::Saved, {}};
};

} // namespace tarvique

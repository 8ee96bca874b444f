#pragma once

#include "core/ExportProfile.h"
#include "core/KeywordImport.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvique {

// The Chinese platforms' bulk sheets (cn-bulk), as the platform's own template file heads
// them. The user hands over the template their platform gave them; its first row becomes
// the sheet's header, in its order, and each column is filled by what its name says. A
// column of a name not known here stays empty, so the platform finds every column it
// expects. Only the header is kept (export/<platform>/template), not the file's path: the
// export still works once the file is gone.

// What the export writes into a column of the sheet. A mobile address is the same page as
// the address: the export has one.
enum class BulkField { Campaign, AdGroup, Keyword, Match, Bid, Url, MobileUrl, Other };

// The header written without a template.
QStringList defaultBulkHeader(BulkPlatform platform);

// The column a header names, by the names the platforms use in their templates and their
// own exports; a name is compared without blanks, stars and a note in brackets
// (「*关键词名称（必填）」 is 关键词名称), Latin letters in any case.
BulkField bulkFieldNamed(const QString &header);
QList<BulkField> bulkFieldsOf(const QStringList &header);

enum class TemplateFault {
    None,
    Unreadable,      // the file could not be read: the import's result says why
    NoHeader,        // the first row is blank
    NoKeywordColumn, // no column takes the keywords: the sheet would be no keyword list
    TooManyColumns,  // more than kMaxTemplateColumns
};

inline constexpr int kMaxTemplateColumns = TableRow::kMaxColumns;

// Whether a header can head a sheet.
TemplateFault templateFaultOf(const QStringList &header);

// export/<platform>/template: the header, not the file it came from, so that the export
// still works once the file is gone.
QString templateSettingKey(BulkPlatform platform);

struct BulkTemplate {
    QStringList header; // the first row, blank cells at its end left out
    TemplateFault fault = TemplateFault::None;
    ImportResult reading; // with Unreadable: why

    bool ok() const { return fault == TemplateFault::None; }
};

// The header of a template file: an .xlsx workbook's first sheet or a CSV/TSV text in any
// encoding the import reads. Text whose encoding the detectors are not sure of is read as
// GB18030, what the Chinese platforms' files are in when they are not in UTF-8.
BulkTemplate readBulkTemplate(const QString &path);

} // namespace tarvique

#pragma once

#include "core/Encodings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>

namespace tarvique {

// What an export writes. Names in the settings file (export/format):
// txt | csv | tsv | xlsx | google-editor | msads-bulk | cn-bulk.
enum class ExportFormat { Txt, Csv, Tsv, Xlsx, GoogleEditor, MsAdsBulk, CnBulk };

inline constexpr ExportFormat kExportFormats[] = {
    ExportFormat::Txt,          ExportFormat::Csv,       ExportFormat::Tsv,   ExportFormat::Xlsx,
    ExportFormat::GoogleEditor, ExportFormat::MsAdsBulk, ExportFormat::CnBulk};

// Keyword match types, in the order their rows are written: broad | phrase | exact.
enum class MatchType { Broad, Phrase, Exact };

enum class LineEnd { CrLf, Lf };

// Whose bulk sheet cn-bulk writes (export/platform): baidu | 360 | sogou | shenma.
enum class BulkPlatform { Baidu, Qihoo360, Sogou, Shenma };

inline constexpr BulkPlatform kBulkPlatforms[] = {BulkPlatform::Baidu, BulkPlatform::Qihoo360,
                                                  BulkPlatform::Sogou, BulkPlatform::Shenma};

// An export's choices, as kept under export/ in the settings file. The defaults write
// exactly what the export has always written: one phrase a line in the system's code set,
// CR LF after each, one file.
struct ExportProfile {
    ExportFormat format = ExportFormat::Txt;
    TextEncoding encoding = TextEncoding::System; // not used by xlsx
    LineEnd eol = LineEnd::CrLf;
    qint64 split = 0;       // rows per file (rowsPerPart); 0 writes one file
    QList<MatchType> match; // each at most once, in enum order; empty: none
    QString campaign;       // empty: the main keyword, or 关键词计划
    QString adgroup;        // empty: the main keyword, or 关键词单元
    qint64 perAdgroup = 0;  // rows per ad group (rowsPerPart); 0: no limit
    QString bid;            // empty: the column stays empty
    QString url;
    BulkPlatform platform = BulkPlatform::Baidu;
    // Per platform, in kBulkPlatforms' order: the header of the template the platform gave
    // (see BulkTemplate.h); empty: the platform's default header.
    std::array<QStringList, std::size(kBulkPlatforms)> templates;
    // csv and tsv: a field a spreadsheet would take for a formula is written as text (see
    // DelimitedText). Off: bulk files are data for upload, where '=a' would arrive as '=a.
    bool csvGuard = false;

    bool operator==(const ExportProfile &) const = default;
};

inline constexpr qint64 kMaxSplit = 100'000'000;

QString exportFormatName(ExportFormat format);
std::optional<ExportFormat> exportFormatNamed(const QString &name);
QString exportFormatTitle(ExportFormat format);
QString matchTypeName(MatchType type);
// "broad,phrase,exact" in any order; nothing for an unknown or repeated name.
std::optional<QList<MatchType>> matchTypesNamed(const QString &names);
QString matchTypesName(const QList<MatchType> &types);
QString lineEndName(LineEnd eol);
std::optional<LineEnd> lineEndNamed(const QString &name);
// 「Windows（CRLF）」, 「Unix（LF）」
QString lineEndTitle(LineEnd eol);
QString bulkPlatformName(BulkPlatform platform);
std::optional<BulkPlatform> bulkPlatformNamed(const QString &name);
QString bulkPlatformTitle(BulkPlatform platform);

// CSV and the bulk sheets are read by Excel, which takes UTF-8 only with a BOM.
TextEncoding defaultEncodingFor(ExportFormat format);

// Whether the file at path is a workbook: xlsx always, cn-bulk unless the name ends in .csv.
bool writesWorkbook(ExportFormat format, const QString &path);
// The extension proposed for a new file, without the dot: txt, csv, xlsx.
QString extensionOf(ExportFormat format);
// A kind of file the save dialog offers, with its name patterns ("*.tsv *.txt").
struct FileType {
    enum Kind { AnyFile, Tsv, Csv, Workbook };
    Kind kind;
    QString patterns;
};

// The kinds the save dialog offers for a format, the proposed one first.
QList<FileType> fileTypesOf(ExportFormat format);

// More files than an export may make: beyond what a folder holds comfortably or anyone opens.
inline constexpr qint64 kMaxExportFiles = 100'000;

// The rows a phrase makes: one per match type, one without any.
qint64 rowsPerPhrase(const ExportProfile &profile);

// The rows a file of a split or an ad group holds at most, limit being export/split or
// export/perAdgroup: the limit cut down to whole phrases, so that a keyword's match types go
// into one file and one ad group. Only a limit below the number of match types spreads a
// keyword's rows over several.
qint64 rowsPerPart(qint64 limit, qint64 rowsPerPhrase);

// How many files an export of phraseCount phrases writes: one, or with a split one per
// rowsPerPart rows.
qint64 exportFileCount(const ExportProfile &profile, qint64 phraseCount);

// The file at index (from 0) of an export of phraseCount phrases: path itself, or with a
// split <base>_001.<ext>, <base>_002.<ext>... numbered with at least three digits. Named one
// at a time: a split may make more files than names would fit in memory.
QString exportPathAt(const QString &path, const ExportProfile &profile, qint64 phraseCount, qint64 index);

// Every file of such an export.
QStringList exportPaths(const QString &path, const ExportProfile &profile, qint64 phraseCount);

// The parts an earlier, longer split to the same path left beyond the first partsKept of this
// one: the files beside path named exactly as this export names its parts (as many digits),
// numbered above partsKept, in order. Nothing without a split. A file of another naming, such
// as kw_2024.csv beside kw_001.csv, is never one of them.
QStringList staleExportParts(const QString &path, const ExportProfile &profile, qint64 phraseCount,
                             qint64 partsKept);

// One row of a table as its columns' text; no memory is taken per row.
struct TableRow {
    // As wide as a platform's template may be.
    static constexpr int kMaxColumns = 64;
    std::array<QStringView, kMaxColumns> fields;
    int count = 0;
};

// The Ad Group records of a Microsoft Advertising bulk file (msads-bulk), one before the
// first keyword row of each ad group a file names. Microsoft's bulk upload adds a keyword
// only to an ad group that exists or that a record earlier in the same file creates, and a
// numbered group (北京_001) never exists beforehand. The campaign must exist already.
//
// Bulk File Schema, Type Hierarchy and Reference Keys (a parent created in the same file
// precedes its children; a child names a new parent by its Campaign and Ad Group names;
// records succeed or fail one by one):
//   https://learn.microsoft.com/en-us/advertising/bulk-service/bulk-file-schema?view=bingads-13
// Ad Group record (to add: Ad Group name, and Campaign or Parent Id; Status defaults to
// Paused, so Active is written; Language may be left to the campaign's):
//   https://learn.microsoft.com/en-us/advertising/bulk-service/ad-group?view=bingads-13
// Keyword record (Parent Id or Ad Group names its group):
//   https://learn.microsoft.com/en-us/advertising/bulk-service/keyword?view=bingads-13
//
// Each file gets the record of every group it names, so that any file uploads on its own. A
// group that goes on in the next file is named there again; uploaded after the file that
// created it, that record fails on the name in use (a name is unique among a campaign's
// active ad groups) while the keywords after it still go into the group by its name.
class AdGroupRecords
{
public:
    // The record to write before a keyword row of msads-bulk; nullptr when the row before it
    // was of the same ad group. It lives until the next call.
    const TableRow *before(const TableRow &keywordRow);

private:
    QString m_campaign;
    QString m_adGroup;
    bool m_named = false;
    TableRow m_record;
};

// The rows an export writes: the header rows every file starts with, then one row per
// phrase and match type, phrase-major. The txt format has no header and writes the match
// type around the phrase: broad bare, phrase "kw", exact [kw].
//
// Campaign and ad group default to the main keyword of the run in hand. With a limit per ad
// group, every ad group is numbered, <name>_001, <name>_002..., however few rows it holds,
// and the count goes on across runs: the rows of runs with the same campaign and ad group
// name fill the same groups in turn, while each name has its own numbers.
class KeywordTable
{
public:
    // phraseCount: of all runs the export writes, which sets how many digits the numbers of
    // the ad groups take.
    KeywordTable(const ExportProfile &profile, const QString &mainKeyword, qint64 phraseCount);

    const QList<QStringList> &headerRows() const { return m_headerRows; }
    int rowsPerPhrase() const { return int(m_types.size()); }

    // The phrases that follow belong to a run of this main keyword.
    void startRun(const QString &mainKeyword);
    // The phrases that follow go into the ad group of this name (the profile's, or 关键词单元,
    // when empty), numbered on from where that name's rows stopped.
    void nameAdGroup(const QString &name);

    // Calls take(row) for each row of the next phrase. The row's views live until the
    // next call.
    template <typename Take>
    void rowsOf(QStringView phrase, Take take)
    {
        for (const std::optional<MatchType> &type : m_types)
            take(rowOf(phrase, type));
    }

private:
    enum class Column { Keyword, Inline, Match, Campaign, AdGroup, Bid, Url, Empty, Fixed };
    struct ColumnLayout {
        Column column;
        QString text; // the fixed text of Column::Fixed
    };

    void lay(const QStringList &header, const QList<ColumnLayout> &columns);
    void layBulkSheet(const QStringList &templateHeader, const QStringList &defaultHeader);
    const TableRow &rowOf(QStringView phrase, const std::optional<MatchType> &type);
    QStringView adGroupOfNextRow();
    QString adGroupOfRow(qint64 row) const;

    QList<std::optional<MatchType>> m_types;
    std::array<QString, 3> m_matchWords;
    QList<QStringList> m_headerRows;
    QList<ColumnLayout> m_columns;
    QString m_givenCampaign; // the profile's names; empty: the main keyword's
    QString m_givenAdGroup;
    QString m_campaign;
    QString m_adGroupBase;
    QString m_adGroup;
    qint64 m_perAdGroup = 0;
    int m_groupDigits = 0;
    qint64 m_rowsWritten = 0; // into the groups of m_campaign and m_adGroupBase
    // The rows written into the groups of each campaign and ad group name, but the one in hand.
    std::map<std::pair<QString, QString>, qint64> m_rowsOfNames;
    QString m_bid;
    QString m_url;
    QString m_inline;
    TableRow m_row;
};

} // namespace tarvique

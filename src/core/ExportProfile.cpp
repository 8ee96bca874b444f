/*
 * Maps each export format, match type, line end and bulk platform to a short name and a display
 * title, works out how many files a split export needs and what they are called, and lays out and
 * fills the rows of a keyword table for each format. KeywordTable picks its columns and header
 * once, in its constructor. After that, startRun and nameAdGroup set the campaign and ad-group
 * names, and each rowOf call fills one reused row with views into the table's own strings. For
 * each campaign and ad-group pair it keeps a count of rows written, so switching back to a pair
 * continues its group numbering where it stopped. AdGroupRecords reads keyword rows in the
 * Microsoft bulk layout and produces an Ad Group record whenever the campaign or ad group changes.
 */
#include "core/ExportProfile.h"

#include "core/BulkTemplate.h"
#include "core/Checked.h"
#include "core/NameTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace tarvique {

namespace {

// Each entry pairs a value with the name that exportFormatNamed accepts and the title
// exportFormatTitle returns.
constexpr NamedValue<ExportFormat> kFormatNames[] = {
    {ExportFormat::Txt, u"txt", u"文本 TXT"},
    {ExportFormat::Csv, u"csv", u"CSV 表格"},
    {ExportFormat::Tsv, u"tsv", u"TSV 表格（制表符分隔）"},
    {ExportFormat::Xlsx, u"xlsx", u"Excel 工作簿"},
    {ExportFormat::GoogleEditor, u"google-editor", u"Google Ads Editor"},
    {ExportFormat::MsAdsBulk, u"msads-bulk", u"Microsoft Advertising 批量文件"},
    {ExportFormat::CnBulk, u"cn-bulk", u"批量上传表"},
};

constexpr NamedValue<MatchType> kMatchNames[] = {
    {MatchType::Broad, u"broad", u"广泛"},
    {MatchType::Phrase, u"phrase", u"短语"},
    {MatchType::Exact, u"exact", u"精确"},
};

constexpr NamedValue<LineEnd> kLineEndNames[] = {
    {LineEnd::CrLf, u"crlf", u"Windows（CRLF）"},
    {LineEnd::Lf, u"lf", u"Unix（LF）"},
};

constexpr NamedValue<BulkPlatform> kPlatformNames[] = {
    {BulkPlatform::Baidu, u"baidu", u"百度"},
    {BulkPlatform::Qihoo360, u"360", u"360"},
    {BulkPlatform::Sogou, u"sogou", u"搜狗"},
    {BulkPlatform::Shenma, u"shenma", u"神马"},
};

// Each table looks up names and titles by value, and values by name, over the arrays above.
constexpr NameTable<ExportFormat> kFormats{kFormatNames};
constexpr NameTable<MatchType> kMatchTypes{kMatchNames};
constexpr NameTable<LineEnd> kLineEnds{kLineEndNames};
constexpr NameTable<BulkPlatform> kBulkPlatformNameTable{kPlatformNames};

// Split at commas, this gives 21 columns whose positions must match the indices in MsAdsColumn
// below, for example Keyword at 8 and Name at 14.
const QString kMsAdsHeader = QStringLiteral(
    "Type,Status,Id,Parent Id,Campaign,Ad Group,Client Id,Modified Time,Keyword,Match Type,Bid,Param1,"
    "Param2,Param3,Name,Final Url,Mobile Final Url,Tracking Template,Final Url Suffix,Custom Parameter,"
    "Bid Strategy Type");

// The columns of the Microsoft bulk records that Tarvique fills.
enum MsAdsColumn {
    kMsAdsType = 0,
    kMsAdsStatus = 1,
    kMsAdsCampaign = 4,
    kMsAdsAdGroup = 5,
    kMsAdsKeyword = 8,
    kMsAdsMatch = 9,
    kMsAdsBid = 10,
    kMsAdsName = 14, // the Format Version record's version
    kMsAdsFinalUrl = 15,
};

// Each platform's words for the match types.
std::array<QString, 3> matchWordsOf(BulkPlatform platform)
{
    // Indexed by MatchType as Broad, Phrase, Exact; for Baidu the first word replaces the usual
    // word for broad.
    if (platform == BulkPlatform::Baidu)
        return {QStringLiteral("智能"), QStringLiteral("短语"), QStringLiteral("精确")};
    return {QStringLiteral("广泛"), QStringLiteral("短语"), QStringLiteral("精确")};
}

int digitsOf(qint64 number)
{
    // Counts the characters of the decimal form, so 1000 gives 4.
    return int(QString::number(number).size());
}

qint64 ceilingOf(qint64 dividend, qint64 divisor)
{
    // Rounds up for positive operands: 7 and 3 give 2 + 1 = 3.
    return dividend / divisor + (dividend % divisor != 0);
}

// 7 as "007" for three digits.
QString partNumber(qint64 number, int digits)
{
    // The width is a minimum, so a wider number is not cut: 1234 at three digits stays "1234".
    return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

// ".csv" of "/d/kw.csv"; empty without an extension.
QString suffixOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    // Only the part after the last dot counts, so "/d/kw.tar.gz" gives ".gz".
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

// The digits of the numbers of a split's files: at least three, as many as the last one takes.
int partDigits(const ExportProfile &profile, qint64 phraseCount)
{
    // A split into 1500 files gives 4 digits, and one into 12 files gives 3.
    return std::max(3, digitsOf(exportFileCount(profile, phraseCount)));
}

} // namespace

QString exportFormatName(ExportFormat format)
{
    return kFormats.nameOf(format).toString();
}

std::optional<ExportFormat> exportFormatNamed(const QString &name)
{
    return kFormats.valueOf(name);
}

QString exportFormatTitle(ExportFormat format)
{
    return kFormats.titleOf(format).toString();
}

QString matchTypeName(MatchType type)
{
    return kMatchTypes.nameOf(type).toString();
}

std::optional<QList<MatchType>> matchTypesNamed(const QString &names)
{
    // Marks each type seen, by its index, so that a repeated or unknown name rejects the whole
    // list.
    std::array<bool, 3> chosen{};
    // Empty pieces are skipped, so an empty string yields an empty list rather than nothing.
    for (const QString &name : names.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<MatchType> type = kMatchTypes.valueOf(name.trimmed());
        if (!type || chosen[size_t(*type)])
            return std::nullopt;
        chosen[size_t(*type)] = true;
    }
    QList<MatchType> types;
    // The result follows the table's order, not the order given: "exact,broad" gives Broad, then
    // Exact.
    for (const NamedValue<MatchType> &entry : kMatchTypes.entries) {
        if (chosen[size_t(entry.value)])
            types.append(entry.value);
    }
    return types;
}

QString matchTypesName(const QList<MatchType> &types)
{
    QStringList names;
    for (MatchType type : types)
        names.append(matchTypeName(type));
    return names.join(u',');
}

QString lineEndName(LineEnd eol)
{
    return kLineEnds.nameOf(eol).toString();
}

std::optional<LineEnd> lineEndNamed(const QString &name)
{
    return kLineEnds.valueOf(name);
}

QString lineEndTitle(LineEnd eol)
{
    return kLineEnds.titleOf(eol).toString();
}

QString bulkPlatformName(BulkPlatform platform)
{
    return kBulkPlatformNameTable.nameOf(platform).toString();
}

std::optional<BulkPlatform> bulkPlatformNamed(const QString &name)
{
    return kBulkPlatformNameTable.valueOf(name);
}

QString bulkPlatformTitle(BulkPlatform platform)
{
    return kBulkPlatformNameTable.titleOf(platform).toString();
}

TextEncoding defaultEncodingFor(ExportFormat format)
{
    // Plain text and TSV use the system's encoding; every other format uses UTF-8 with a BOM.
    return format == ExportFormat::Txt || format == ExportFormat::Tsv ? TextEncoding::System
                                                                      : TextEncoding::Utf8Bom;
}

bool writesWorkbook(ExportFormat format, const QString &path)
{
    // The bulk upload sheet becomes a workbook unless the chosen path ends in ".csv", in any
    // letter case.
    if (format == ExportFormat::CnBulk)
        return !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    return format == ExportFormat::Xlsx;
}

QString extensionOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Txt:
        return QStringLiteral("txt");
    case ExportFormat::Tsv:
        return QStringLiteral("tsv");
    case ExportFormat::Xlsx:
    case ExportFormat::CnBulk:
        return QStringLiteral("xlsx");
    case ExportFormat::Csv:
    case ExportFormat::GoogleEditor:
    case ExportFormat::MsAdsBulk:
        break;
    }
    // Csv, GoogleEditor and MsAdsBulk all write CSV.
    return QStringLiteral("csv");
}

QList<FileType> fileTypesOf(ExportFormat format)
{
    const FileType csv{FileType::Csv, QStringLiteral("*.csv")};
    const FileType workbook{FileType::Workbook, QStringLiteral("*.xlsx")};
    switch (format) {
    case ExportFormat::Txt:
        return {{FileType::AnyFile, QStringLiteral("*")}};
    case ExportFormat::Tsv:
        return {{FileType::Tsv, QStringLiteral("*.tsv *.txt")}};
    case ExportFormat::Xlsx:
        return {workbook};
    case ExportFormat::CnBulk:
        return {workbook, csv};
    case ExportFormat::Csv:
    case ExportFormat::GoogleEditor:
    case ExportFormat::MsAdsBulk:
        break;
    }
    return {csv};
}

qint64 rowsPerPhrase(const ExportProfile &profile)
{
    // With no match type chosen, each phrase still takes one row, with no type.
    return std::max<qint64>(1, profile.match.size());
}

qint64 rowsPerPart(qint64 limit, qint64 rowsPerPhrase)
{
    // Rounds the limit down to whole phrases so a phrase's rows stay in one file: 1000 with 3 per
    // phrase gives 999. A limit below one phrase's rows is kept as it is, for example 2 with 3 per
    // phrase.
    return limit >= rowsPerPhrase ? limit - limit % rowsPerPhrase : limit;
}

qint64 exportFileCount(const ExportProfile &profile, qint64 phraseCount)
{
    // Without a split, everything goes into the one file, even with zero phrases.
    if (profile.split <= 0)
        return 1;
    const qint64 perPhrase = rowsPerPhrase(profile);
    const qint64 perFile = rowsPerPart(profile.split, perPhrase);
    // Counted in phrases where that is exact, so that no count of phrases overflows.
    if (perFile % perPhrase == 0)
        return std::max<qint64>(1, ceilingOf(phraseCount, perFile / perPhrase));
    // Reached only when the limit is smaller than one phrase's rows; a row count that overflows
    // counts as the largest possible number of files.
    const std::optional<qint64> rows = (Checked(phraseCount) * Checked(perPhrase)).value();
    return std::max<qint64>(1, rows ? ceilingOf(*rows, perFile) : std::numeric_limits<qint64>::max());
}

QString exportPathAt(const QString &path, const ExportProfile &profile, qint64 phraseCount, qint64 index)
{
    if (profile.split <= 0)
        return path;
    const QString suffix = suffixOf(path);
    // With path "/d/kw.csv", index 0 and three digits, this gives "/d/kw_001.csv".
    return path.chopped(suffix.size()) + u'_' + partNumber(index + 1, partDigits(profile, phraseCount))
           + suffix;
}

QStringList exportPaths(const QString &path, const ExportProfile &profile, qint64 phraseCount)
{
    QStringList paths;
    for (qint64 i = 0; i < exportFileCount(profile, phraseCount); ++i)
        paths.append(exportPathAt(path, profile, phraseCount, i));
    return paths;
}

QStringList staleExportParts(const QString &path, const ExportProfile &profile, qint64 phraseCount,
                             qint64 partsKept)
{
    if (profile.split <= 0)
        return {};
    const QFileInfo info(path);
    const QString suffix = suffixOf(path);
    // Matched against file names in the target's folder, hidden files included.
    const QString stem = info.fileName().chopped(suffix.size()) + u'_';
    const int digits = partDigits(profile, phraseCount);
    QStringList stale;
    for (const QString &name : info.dir().entryList(QDir::Files | QDir::Hidden)) {
        // Only names with exactly the current digit count match, so parts numbered at another
        // width are not listed.
        if (name.size() != stem.size() + digits + suffix.size() || !name.startsWith(stem)
            || !name.endsWith(suffix))
            continue;
        const QStringView number = QStringView(name).sliced(stem.size(), digits);
        // With partsKept at 3, "kw_004.csv" and "kw_010.csv" are listed, while "kw_002.csv" and
        // "kw_0a1.csv" are not.
        if (std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
            && number.toLongLong() > partsKept)
            stale.append(path.chopped(suffix.size()) + u'_' + number + suffix);
    }
    std::sort(stale.begin(), stale.end()); // as many digits each: in the order of their numbers
    return stale;
}

KeywordTable::KeywordTable(const ExportProfile &profile, const QString &mainKeyword, qint64 phraseCount)
    : m_givenCampaign(profile.campaign),
      m_givenAdGroup(profile.adgroup),
      m_bid(profile.bid),
      m_url(profile.url)
{
    for (MatchType type : profile.match)
        m_types.append(type);
    // Bulk formats need a match type on each row, so they default to Broad; other formats get one
    // entry with no type.
    const bool bulk = profile.format == ExportFormat::GoogleEditor
                      || profile.format == ExportFormat::MsAdsBulk || profile.format == ExportFormat::CnBulk;
    if (m_types.isEmpty())
        m_types.append(bulk ? std::optional(MatchType::Broad) : std::nullopt);
    if (profile.perAdgroup > 0) {
        // Rounded to whole phrases, the same way as a file split.
        m_perAdGroup = rowsPerPart(profile.perAdgroup, m_types.size());
        // As many digits as the groups of all rows would take under one name: the most any
        // name can have.
        const qint64 rows = (Checked(phraseCount) * Checked(m_types.size()))
                                .value()
                                .value_or(std::numeric_limits<qint64>::max());
        // At least three digits, for example "_001".
        m_groupDigits = std::max(3, digitsOf(ceilingOf(rows, m_perAdGroup)));
    }
    // Sets the first campaign and ad-group names before any row; the columns below do not depend
    // on them.
    startRun(mainKeyword);

    const QString keyword = QStringLiteral("关键词");
    const QString matchColumn = QStringLiteral("匹配方式");
    m_matchWords = {QStringLiteral("广泛"), QStringLiteral("短语"), QStringLiteral("精确")};
    // Decided by the profile's own list, so the type-less default above adds no match column.
    const bool matchColumnWanted = !profile.match.isEmpty();
    switch (profile.format) {
    case ExportFormat::Txt:
        // A single column for text files, where rowOf writes the match type as quotes or brackets
        // around the phrase.
        m_columns = {{Column::Inline, {}}};
        break;
    case ExportFormat::Csv:
    case ExportFormat::Tsv:
    case ExportFormat::Xlsx:
        if (matchColumnWanted)
            lay({keyword, matchColumn}, {{Column::Keyword, {}}, {Column::Match, {}}});
        else
            lay({keyword}, {{Column::Keyword, {}}});
        break;
    case ExportFormat::GoogleEditor: {
        QStringList header = {"Campaign", "Ad Group", "Keyword", "Criterion Type"};
        QList<ColumnLayout> columns = {
            {Column::Campaign, {}}, {Column::AdGroup, {}}, {Column::Keyword, {}}, {Column::Match, {}}};
        if (!m_bid.isEmpty()) {
            header.append(QStringLiteral("Max CPC"));
            columns.append({Column::Bid, {}});
        }
        if (!m_url.isEmpty()) {
            header.append(QStringLiteral("Final URL"));
            columns.append({Column::Url, {}});
        }
        m_matchWords = {QStringLiteral("Broad"), QStringLiteral("Phrase"), QStringLiteral("Exact")};
        lay(header, columns);
        break;
    }
    case ExportFormat::MsAdsBulk: {
        m_matchWords = {QStringLiteral("Broad"), QStringLiteral("Phrase"), QStringLiteral("Exact")};
        const QStringList header = kMsAdsHeader.split(u',');
        // Every column starts empty, and only the ones the table fills are set below.
        QList<ColumnLayout> columns(header.size(), {Column::Empty, {}});
        columns[kMsAdsType] = {Column::Fixed, QStringLiteral("Keyword")};
        columns[kMsAdsStatus] = {Column::Fixed, QStringLiteral("Active")};
        columns[kMsAdsCampaign] = {Column::Campaign, {}};
        columns[kMsAdsAdGroup] = {Column::AdGroup, {}};
        columns[kMsAdsKeyword] = {Column::Keyword, {}};
        columns[kMsAdsMatch] = {Column::Match, {}};
        columns[kMsAdsBid] = {Column::Bid, {}};
        columns[kMsAdsFinalUrl] = {Column::Url, {}};
        lay(header, columns);
        // A second header row that puts the format version in the Name column.
        QStringList version(header.size());
        version[kMsAdsType] = QStringLiteral("Format Version");
        version[kMsAdsName] = QStringLiteral("6.0");
        m_headerRows.append(version);
        break;
    }
    case ExportFormat::CnBulk:
        m_matchWords = matchWordsOf(profile.platform);
        layBulkSheet(profile.templates[size_t(profile.platform)], defaultBulkHeader(profile.platform));
        break;
    }
    // Every rowOf call fills exactly this many fields.
    m_row.count = int(m_columns.size());
}

// The template's header when it can head a sheet (a damaged setting cannot), else the
// platform's own.
void KeywordTable::layBulkSheet(const QStringList &templateHeader, const QStringList &defaultHeader)
{
    // A template that fails templateFaultOf is replaced by the platform's default header.
    const QStringList &header =
        templateFaultOf(templateHeader) == TemplateFault::None ? templateHeader : defaultHeader;
    const auto columnOf = [](BulkField field) {
        switch (field) {
        case BulkField::Campaign:
            return Column::Campaign;
        case BulkField::AdGroup:
            return Column::AdGroup;
        case BulkField::Keyword:
            return Column::Keyword;
        case BulkField::Match:
            return Column::Match;
        case BulkField::Bid:
            return Column::Bid;
        case BulkField::Url:
        case BulkField::MobileUrl: // the mobile page is the same page
            return Column::Url;
        case BulkField::Other:
            break;
        }
        return Column::Empty;
    };
    QList<ColumnLayout> columns;
    for (BulkField field : bulkFieldsOf(header))
        columns.append({columnOf(field), {}});
    lay(header, columns);
}

void KeywordTable::startRun(const QString &mainKeyword)
{
    // Stores the row count under the old names before switching. Because operator[] gives 0 for a
    // new pair, a new pair starts at row 0 and a pair seen before resumes its count.
    m_rowsOfNames[{m_campaign, m_adGroupBase}] = m_rowsWritten;
    // A given campaign comes first, then the main keyword, then a fixed default.
    m_campaign = !m_givenCampaign.isEmpty() ? m_givenCampaign
                 : mainKeyword.isEmpty()    ? QStringLiteral("关键词计划")
                                            : mainKeyword;
    m_adGroupBase = !m_givenAdGroup.isEmpty() ? m_givenAdGroup
                    : mainKeyword.isEmpty()   ? QStringLiteral("关键词单元")
                                              : mainKeyword;
    m_rowsWritten = m_rowsOfNames[{m_campaign, m_adGroupBase}];
    // Resuming at row 250 with 100 rows per group picks group _003 right away.
    m_adGroup = m_perAdGroup > 0 ? adGroupOfRow(m_rowsWritten) : m_adGroupBase;
}

void KeywordTable::nameAdGroup(const QString &name)
{
    m_rowsOfNames[{m_campaign, m_adGroupBase}] = m_rowsWritten;
    // Keeps the campaign; an empty name falls back to the given ad group or a fixed default, never
    // to the main keyword.
    m_adGroupBase = !name.isEmpty()             ? name
                    : !m_givenAdGroup.isEmpty() ? m_givenAdGroup
                                                : QStringLiteral("关键词单元");
    m_rowsWritten = m_rowsOfNames[{m_campaign, m_adGroupBase}];
    m_adGroup = m_perAdGroup > 0 ? adGroupOfRow(m_rowsWritten) : m_adGroupBase;
}

void KeywordTable::lay(const QStringList &header, const QList<ColumnLayout> &columns)
{
    m_headerRows = {header};
    m_columns = columns;
}

const TableRow &KeywordTable::rowOf(QStringView phrase, const std::optional<MatchType> &type)
{
    // The fields are views into this table's members (m_inline, the names, the match words, bid,
    // URL, fixed texts), so the row is valid only until the next call or change of names.
    for (int i = 0; i < m_row.count; ++i) {
        const ColumnLayout &layout = m_columns[i];
        QStringView &field = m_row.fields[size_t(i)];
        switch (layout.column) {
        case Column::Keyword:
            field = phrase;
            break;
        case Column::Inline:
            // "kw" becomes "\"kw\"" as a phrase match and "[kw]" as an exact match; broad or no
            // type leaves it bare.
            if (type == MatchType::Phrase || type == MatchType::Exact) {
                const bool quoted = type == MatchType::Phrase;
                m_inline.resize(0);
                m_inline += quoted ? u'"' : u'[';
                m_inline += phrase;
                m_inline += quoted ? u'"' : u']';
                field = m_inline;
            } else {
                field = phrase;
            }
            break;
        case Column::Match:
            // A row with no type leaves its match column empty.
            field = type ? QStringView(m_matchWords[size_t(*type)]) : QStringView();
            break;
        case Column::Campaign:
            field = m_campaign;
            break;
        case Column::AdGroup:
            field = adGroupOfNextRow();
            break;
        case Column::Bid:
            field = m_bid;
            break;
        case Column::Url:
            field = m_url;
            break;
        case Column::Empty:
            field = {};
            break;
        case Column::Fixed:
            field = layout.text;
            break;
        }
    }
    // Counted after filling, so adGroupOfNextRow saw this row's index from 0.
    ++m_rowsWritten;
    return m_row;
}

// A new group begins every N rows of a name.
QStringView KeywordTable::adGroupOfNextRow()
{
    // With 100 rows per group, row 200 moves to group _003, and rows 201 to 299 keep it.
    if (m_perAdGroup > 0 && m_rowsWritten % m_perAdGroup == 0)
        m_adGroup = adGroupOfRow(m_rowsWritten);
    return m_adGroup;
}

// From row 0 on, group g (from 1) holds rows (g - 1) * N to g * N - 1 of a name.
QString KeywordTable::adGroupOfRow(qint64 row) const
{
    // Row 250 with 100 rows per group gives 250 / 100 + 1 = 3, that is base_003.
    return m_adGroupBase + u'_' + partNumber(row / m_perAdGroup + 1, m_groupDigits);
}

const TableRow *AdGroupRecords::before(const TableRow &keywordRow)
{
    // Reads the Microsoft column positions, so the row must come from the MsAdsBulk layout.
    const QStringView campaign = keywordRow.fields[kMsAdsCampaign];
    const QStringView adGroup = keywordRow.fields[kMsAdsAdGroup];
    // A row under the same names as the last one needs no new record.
    if (m_named && campaign == m_campaign && adGroup == m_adGroup)
        return nullptr;
    m_named = true;
    // Copied, because the keyword row's views change with the next rowOf call, while the record's
    // fields point into these copies.
    m_campaign = campaign.toString();
    m_adGroup = adGroup.toString();
    // The record has as many columns as the keyword row, with everything empty except type,
    // status, campaign and ad group.
    m_record = {};
    m_record.count = keywordRow.count;
    m_record.fields[kMsAdsType] = u"Ad Group";
    m_record.fields[kMsAdsStatus] = u"Active";
    m_record.fields[kMsAdsCampaign] = m_campaign;
    m_record.fields[kMsAdsAdGroup] = m_adGroup;
    return &m_record;
}

} // namespace tarvique

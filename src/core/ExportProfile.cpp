#include "core/ExportProfile.h"

#include "core/Checked.h"
#include "core/NameTable.h"

#include <QFileInfo>

namespace tarvique {

namespace {

constexpr NamedValue<ExportFormat> kFormatNames[] = {
    {ExportFormat::Txt, u"txt", u"文本 TXT"},
    {ExportFormat::Csv, u"csv", u"CSV 表格"},
    {ExportFormat::Tsv, u"tsv", u"TSV 表格（制表符分隔）"},
    {ExportFormat::Xlsx, u"xlsx", u"Excel 工作簿"},
    {ExportFormat::GoogleEditor, u"google-editor", u"Google Ads Editor"},
    {ExportFormat::MsAdsBulk, u"msads-bulk", u"Microsoft Advertising 批量文件"},
    {ExportFormat::CnBulk, u"cn-bulk", u"中文平台批量表"},
};

constexpr NamedValue<MatchType> kMatchNames[] = {
    {MatchType::Broad, u"broad", u"广泛"},
    {MatchType::Phrase, u"phrase", u"短语"},
    {MatchType::Exact, u"exact", u"精确"},
};

constexpr NamedValue<LineEnd> kLineEndNames[] = {
    {LineEnd::CrLf, u"crlf", u"CR LF（Windows）"},
    {LineEnd::Lf, u"lf", u"LF"},
};

constexpr NamedValue<BulkPlatform> kPlatformNames[] = {
    {BulkPlatform::Baidu, u"baidu", u"百度"},
    {BulkPlatform::Qihoo360, u"360", u"360"},
    {BulkPlatform::Sogou, u"sogou", u"搜狗"},
    {BulkPlatform::Shenma, u"shenma", u"神马"},
};

constexpr NameTable<ExportFormat> kFormats{kFormatNames};
constexpr NameTable<MatchType> kMatchTypes{kMatchNames};
constexpr NameTable<LineEnd> kLineEnds{kLineEndNames};
constexpr NameTable<BulkPlatform> kBulkPlatformNameTable{kPlatformNames};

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

// The sheet of each platform: its columns' names and its words for the match types.
struct BulkSheet {
    QStringList header;
    std::array<QString, 3> matchWords;
};

BulkSheet bulkSheetOf(BulkPlatform platform)
{
    const std::array<QString, 3> broadPhraseExact = {QStringLiteral("广泛"), QStringLiteral("短语"),
                                                     QStringLiteral("精确")};
    switch (platform) {
    case BulkPlatform::Baidu:
        return {{"推广计划名称", "推广单元名称", "关键词名称", "匹配模式", "出价", "访问URL", "移动访问URL"},
                {QStringLiteral("智能"), QStringLiteral("短语"), QStringLiteral("精确")}};
    case BulkPlatform::Qihoo360:
    case BulkPlatform::Sogou:
        return {{"推广计划名称", "推广组名称", "关键词", "匹配方式", "出价", "访问URL", "移动访问URL"},
                broadPhraseExact};
    case BulkPlatform::Shenma:
        return {{"推广计划名称", "推广单元名称", "关键词", "匹配方式", "出价", "访问URL"}, broadPhraseExact};
    }
    return {};
}

int digitsOf(qint64 number)
{
    return int(QString::number(number).size());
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
    std::array<bool, 3> chosen{};
    for (const QString &name : names.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<MatchType> type = kMatchTypes.valueOf(name.trimmed());
        if (!type || chosen[size_t(*type)])
            return std::nullopt;
        chosen[size_t(*type)] = true;
    }
    QList<MatchType> types;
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
    return format == ExportFormat::Txt || format == ExportFormat::Tsv ? TextEncoding::System
                                                                      : TextEncoding::Utf8Bom;
}

bool writesWorkbook(ExportFormat format, const QString &path)
{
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

qint64 exportFileCount(const ExportProfile &profile, qint64 phraseCount)
{
    if (profile.split <= 0)
        return 1;
    return std::max<qint64>(1, phraseCount / profile.split + (phraseCount % profile.split != 0));
}

QString exportPathAt(const QString &path, const ExportProfile &profile, qint64 phraseCount, qint64 index)
{
    if (profile.split <= 0)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const int digits = std::max(3, digitsOf(exportFileCount(profile, phraseCount)));
    return path.chopped(suffix.size()) + u'_'
           + QStringLiteral("%1").arg(index + 1, digits, 10, QLatin1Char('0')) + suffix;
}

QStringList exportPaths(const QString &path, const ExportProfile &profile, qint64 phraseCount)
{
    QStringList paths;
    for (qint64 i = 0; i < exportFileCount(profile, phraseCount); ++i)
        paths.append(exportPathAt(path, profile, phraseCount, i));
    return paths;
}

KeywordTable::KeywordTable(const ExportProfile &profile, const QString &mainKeyword, qint64 phraseCount)
    : m_campaign(!profile.campaign.isEmpty() ? profile.campaign
                 : mainKeyword.isEmpty()     ? QStringLiteral("关键词计划")
                                             : mainKeyword),
      m_adGroupBase(!profile.adgroup.isEmpty() ? profile.adgroup
                    : mainKeyword.isEmpty()    ? QStringLiteral("关键词单元")
                                               : mainKeyword),
      m_bid(profile.bid),
      m_url(profile.url)
{
    for (MatchType type : profile.match)
        m_types.append(type);
    const bool bulk = profile.format == ExportFormat::GoogleEditor
                      || profile.format == ExportFormat::MsAdsBulk || profile.format == ExportFormat::CnBulk;
    if (m_types.isEmpty())
        m_types.append(bulk ? std::optional(MatchType::Broad) : std::nullopt);
    const qint64 rows = (Checked(phraseCount) * Checked(m_types.size())).value().value_or(phraseCount);
    if (profile.perAdgroup > 0 && rows > profile.perAdgroup) {
        m_perAdGroup = profile.perAdgroup;
        m_groupDigits = std::max(3, digitsOf((rows + m_perAdGroup - 1) / m_perAdGroup));
    }
    m_adGroup = m_adGroupBase;

    const QString keyword = QStringLiteral("关键词");
    const QString matchColumn = QStringLiteral("匹配方式");
    m_matchWords = {QStringLiteral("广泛"), QStringLiteral("短语"), QStringLiteral("精确")};
    const bool matchColumnWanted = !profile.match.isEmpty();
    switch (profile.format) {
    case ExportFormat::Txt:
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
        QList<ColumnLayout> columns(TableRow::kMaxColumns, {Column::Empty, {}});
        columns[kMsAdsType] = {Column::Fixed, QStringLiteral("Keyword")};
        columns[kMsAdsStatus] = {Column::Fixed, QStringLiteral("Active")};
        columns[kMsAdsCampaign] = {Column::Campaign, {}};
        columns[kMsAdsAdGroup] = {Column::AdGroup, {}};
        columns[kMsAdsKeyword] = {Column::Keyword, {}};
        columns[kMsAdsMatch] = {Column::Match, {}};
        columns[kMsAdsBid] = {Column::Bid, {}};
        columns[kMsAdsFinalUrl] = {Column::Url, {}};
        lay(kMsAdsHeader.split(u','), columns);
        QStringList version(TableRow::kMaxColumns);
        version[kMsAdsType] = QStringLiteral("Format Version");
        version[kMsAdsName] = QStringLiteral("6.0");
        m_headerRows.append(version);
        break;
    }
    case ExportFormat::CnBulk: {
        const BulkSheet sheet = bulkSheetOf(profile.platform);
        m_matchWords = sheet.matchWords;
        QList<ColumnLayout> columns = {{Column::Campaign, {}}, {Column::AdGroup, {}}, {Column::Keyword, {}},
                                       {Column::Match, {}},    {Column::Bid, {}},     {Column::Url, {}}};
        if (sheet.header.size() > columns.size())
            columns.append({Column::Url, {}}); // the mobile page is the same page
        lay(sheet.header, columns);
        break;
    }
    }
    m_row.count = int(m_columns.size());
}

void KeywordTable::lay(const QStringList &header, const QList<ColumnLayout> &columns)
{
    m_headerRows = {header};
    m_columns = columns;
}

const TableRow &KeywordTable::rowOf(QStringView phrase, const std::optional<MatchType> &type)
{
    for (int i = 0; i < m_row.count; ++i) {
        const ColumnLayout &layout = m_columns[i];
        QStringView &field = m_row.fields[size_t(i)];
        switch (layout.column) {
        case Column::Keyword:
            field = phrase;
            break;
        case Column::Inline:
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
    ++m_rowsWritten;
    return m_row;
}

// The ad group of the row being laid: from row 0 on, group g holds rows g * N to g * N + N - 1.
QStringView KeywordTable::adGroupOfNextRow()
{
    if (m_perAdGroup > 0 && m_rowsWritten % m_perAdGroup == 0) {
        const qint64 group = m_rowsWritten / m_perAdGroup + 1;
        m_adGroup =
            m_adGroupBase + u'_' + QStringLiteral("%1").arg(group, m_groupDigits, 10, QLatin1Char('0'));
    }
    return m_adGroup;
}

const TableRow *AdGroupRecords::before(const TableRow &keywordRow)
{
    const QStringView campaign = keywordRow.fields[kMsAdsCampaign];
    const QStringView adGroup = keywordRow.fields[kMsAdsAdGroup];
    if (m_named && campaign == m_campaign && adGroup == m_adGroup)
        return nullptr;
    m_named = true;
    m_campaign = campaign.toString();
    m_adGroup = adGroup.toString();
    m_record = {};
    m_record.count = keywordRow.count;
    m_record.fields[kMsAdsType] = u"Ad Group";
    m_record.fields[kMsAdsStatus] = u"Active";
    m_record.fields[kMsAdsCampaign] = m_campaign;
    m_record.fields[kMsAdsAdGroup] = m_adGroup;
    return &m_record;
}

} // namespace tarvique

#include "core/BulkTemplate.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarvique {

namespace {

struct FieldNames {
    BulkField field;
    QStringList names; // compared as bareName leaves them
};

// The names the platforms give each column: the presets below, 360's own keyword export
// (推广计划, 推广组, 访问网址), Sogou's (关键词匹配方式, 关键词出价), Shenma's batch tool (推广单元出价
// required), the names Adobe's and Google's bulk sheets use, and the usual variants with
// 名称, 网址 and PC.
const QList<FieldNames> &fieldNames()
{
    static const QList<FieldNames> names = {
        {BulkField::Campaign, {"推广计划名称", "推广计划", "计划名称", "计划", "campaign", "campaignname"}},
        {BulkField::AdGroup,
         {"推广单元名称", "推广单元", "推广组名称", "推广组", "单元名称", "单元", "adgroup", "adgroupname"}},
        {BulkField::Keyword, {"关键词名称", "关键词", "关键词字面", "关键词内容", "keyword", "keywords"}},
        {BulkField::Match,
         {"匹配模式", "匹配方式", "关键词匹配方式", "关键词匹配模式", "matchtype", "criteriontype"}},
        {BulkField::Bid,
         {"出价", "关键词出价", "推广单元出价", "单元出价", "推广组出价", "maxcpc", "bid", "cpcbid"}},
        {BulkField::Url,
         {"访问url", "访问网址", "pc访问url", "pc访问网址", "计算机访问url", "关键词访问url",
          "关键词访问网址", "finalurl", "destinationurl"}},
        {BulkField::MobileUrl,
         {"移动访问url", "移动访问网址", "移动端访问url", "移动端访问网址", "关键词移动访问url",
          "关键词移动访问网址", "mobilefinalurl"}},
    };
    return names;
}

// A header as it is compared: without blanks and stars, without a note in brackets after
// the name, Latin letters in lower case.
QString bareName(const QString &header)
{
    QString name = header;
    const qsizetype note = name.indexOf(QRegularExpression(QStringLiteral("[(（\\[【]")), 1);
    if (note > 0)
        name.truncate(note);
    name.removeIf([](QChar c) { return c.isSpace() || c == u'*' || c == u'＊'; });
    return name.toLower();
}

bool isBlank(const QString &cell)
{
    return cell.trimmed().isEmpty();
}

} // namespace

// No platform's current bulk template could be found in its public help; these headers are
// the ones this program has always written and are unsourced. Shenma's batch tool help, as
// a reseller quotes it (zuanl.com/tuiguangjiqiao/sm_88.html), names the plan, the unit, the
// unit's bid, the keyword and its match type as what a complete plan needs. A template
// from the platform itself is what makes the sheet right.
QStringList defaultBulkHeader(BulkPlatform platform)
{
    switch (platform) {
    case BulkPlatform::Baidu:
        return {"推广计划名称", "推广单元名称", "关键词名称", "匹配模式", "出价", "访问URL", "移动访问URL"};
    case BulkPlatform::Qihoo360:
    case BulkPlatform::Sogou:
        return {"推广计划名称", "推广组名称", "关键词", "匹配方式", "出价", "访问URL", "移动访问URL"};
    case BulkPlatform::Shenma:
        return {"推广计划名称", "推广单元名称", "关键词", "匹配方式", "出价", "访问URL"};
    }
    return {};
}

BulkField bulkFieldNamed(const QString &header)
{
    const QString name = bareName(header);
    for (const FieldNames &field : fieldNames()) {
        if (field.names.contains(name))
            return field.field;
    }
    return BulkField::Other;
}

QList<BulkField> bulkFieldsOf(const QStringList &header)
{
    QList<BulkField> fields;
    for (const QString &name : header)
        fields.append(bulkFieldNamed(name));
    return fields;
}

TemplateFault templateFaultOf(const QStringList &header)
{
    if (std::all_of(header.begin(), header.end(), isBlank))
        return TemplateFault::NoHeader;
    if (header.size() > kMaxTemplateColumns)
        return TemplateFault::TooManyColumns;
    if (!bulkFieldsOf(header).contains(BulkField::Keyword))
        return TemplateFault::NoKeywordColumn;
    return TemplateFault::None;
}

BulkTemplate readBulkTemplate(const QString &path)
{
    ImportOptions options{.header = true};
    ImportResult read = readKeywordFile(path, options);
    if (read.error == ImportError::UnknownEncoding && read.reason == ImportReason::UndetectedEncoding) {
        options.encoding = QByteArrayLiteral("GB18030");
        read = readKeywordFile(path, options);
    }
    BulkTemplate bulkTemplate;
    // A template is often its header alone: no keyword under it is no fault here.
    if (!read.ok() && read.error != ImportError::Empty) {
        bulkTemplate.fault = TemplateFault::Unreadable;
        bulkTemplate.reading = std::move(read);
        return bulkTemplate;
    }
    QStringList header = read.firstRow;
    while (!header.isEmpty() && isBlank(header.constLast()))
        header.removeLast();
    bulkTemplate.fault = templateFaultOf(header);
    if (bulkTemplate.ok())
        bulkTemplate.header = std::move(header);
    return bulkTemplate;
}

QString templateSettingKey(BulkPlatform platform)
{
    return QStringLiteral("export/%1/template").arg(bulkPlatformName(platform));
}

} // namespace tarvique

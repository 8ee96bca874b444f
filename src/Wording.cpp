/*
 * Turns result and fault values (import reading, bulk templates, project files, saves, phrase
 * problems, mixer groups, export profiles) into the Chinese sentences the window shows, and builds
 * the questions and status lines of exports and cancelled runs. Each fault function switches on
 * its value's enum and returns an empty string for the no-fault case, so callers can test the text
 * with isEmpty. Counts mostly pass through groupedNumber; a few small helpers set off Latin
 * platform names with blanks, pick the platform's word for an ad group and shorten long lists of
 * file names. No function keeps state, so they may be called in any order.
 */
#include "Wording.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace tarvique {

QString importFailureText(const ImportResult &result)
{
    // SystemFailure passes the system's own detail through unchanged; every other reason has fixed
    // wording, some filled in from the result.
    switch (result.reason) {
    case ImportReason::None:
        return {};
    case ImportReason::Missing:
        return QStringLiteral("文件不存在。");
    case ImportReason::Folder:
        return QStringLiteral("这是一个文件夹，不是文件。");
    case ImportReason::Pipe:
        return QStringLiteral("这是一个命名管道（FIFO），不是普通文件。");
    case ImportReason::Device:
        return QStringLiteral("这是一个设备文件，不是普通文件。");
    case ImportReason::Socket:
        return QStringLiteral("这是一个套接字，不是普通文件。");
    case ImportReason::NoPermission:
        return QStringLiteral("没有读取此文件的权限。");
    case ImportReason::SystemFailure:
        return result.detail;
    case ImportReason::TextTooLarge:
        // The size is shown with one decimal in 1024-based units, so a file of 73,400,320 bytes
        // reads "70.0 MB".
        return QStringLiteral("文件过大（%1），最多可导入 64 MB，请拆分后导入。")
            .arg(QLocale().formattedDataSize(result.size, 1, QLocale::DataSizeTraditionalFormat));
    case ImportReason::WorkbookTooLarge:
        return QStringLiteral("工作簿过大（解压后超过 200 MB），无法导入。");
    case ImportReason::WorkbookTextTooLarge:
        return QStringLiteral("工作簿单元格中的文字合计超过 200 MB，无法导入。");
    case ImportReason::NotAWorkbook:
        return QStringLiteral("不是有效的 Excel 工作簿（.xlsx）文件。");
    case ImportReason::BinaryData:
        return QStringLiteral("文件含有二进制数据，不是文本文件。");
    case ImportReason::NoKeywords:
        return QStringLiteral("文件中没有可导入的关键词。");
    case ImportReason::Xls:
        return QStringLiteral("不支持 .xls 格式，请在 Excel 中另存为 .xlsx 或 .csv。");
    case ImportReason::Encrypted:
        return QStringLiteral("工作簿设有打开密码，请在 Excel 中取消密码后再导入。");
    case ImportReason::UndetectedEncoding:
        return QStringLiteral("无法确定文件的编码。");
    case ImportReason::UnknownEncodingName:
        return QStringLiteral("不认识的编码：%1").arg(result.detail);
    // The column is zero-based, so column 2 of a file with two columns reads "没有第 3 列：文件只有 2 列。".
    case ImportReason::NoSuchColumn:
        return QStringLiteral("没有第 %1 列：文件只有 %2 列。")
            .arg(result.column + 1)
            .arg(result.columnCount());
    }
    // Reached only by a value outside the listed cases, which reads as no failure.
    return {};
}

QString templateFaultText(const BulkTemplate &bulkTemplate)
{
    switch (bulkTemplate.fault) {
    case TemplateFault::None:
        return {};
    case TemplateFault::Unreadable:
        // An unreadable template is told in the same sentences as an unreadable keyword file, from
        // the reading result it carries.
        return importFailureText(bulkTemplate.reading);
    case TemplateFault::NoHeader:
        return QStringLiteral("文件的第一行是空的，没有表头。");
    case TemplateFault::NoKeywordColumn:
        return QStringLiteral("模板的表头中没有关键词列（如“关键词”或“关键词名称”）。");
    case TemplateFault::TooManyColumns:
        return QStringLiteral("模板的表头超过 %1 列。").arg(kMaxTemplateColumns);
    }
    return {};
}

// The line number is shown as given: "a.csv" and 7 give "a.csv 第 7 行的引号没有配对…".
QString strayQuoteText(const QString &name, qsizetype line)
{
    return QStringLiteral("%1 第 %2 行的引号没有配对，已按普通字符读取").arg(name).arg(line);
}

QString projectFaultText(const ProjectReading &reading)
{
    switch (reading.fault) {
    case ProjectFault::None:
        return {};
    case ProjectFault::Unreadable:
        // Unreadable shows the system's text as it is; the other faults name the part or format
        // through detail.
        return reading.system;
    case ProjectFault::NotAProject:
        return QStringLiteral("不是 Tarvique 项目文件");
    case ProjectFault::MissingPart:
        return QStringLiteral("缺少 %1").arg(reading.detail);
    case ProjectFault::DamagedPart:
        return QStringLiteral("%1 已损坏").arg(reading.detail);
    case ProjectFault::NewerFormat:
        return QStringLiteral("由较新版本的 Tarvique 保存（格式 %1），请升级后再打开").arg(reading.detail);
    case ProjectFault::TooLarge:
        return QStringLiteral("解压后超过 1 GB");
    case ProjectFault::WrongType:
        return QStringLiteral("%1 的值类型不对").arg(reading.detail);
    }
    return {};
}

QString projectStatusText(const QString &name, bool unsaved)
{
    // An open project named 春季 with unsaved changes reads "项目：春季 *".
    return QStringLiteral("项目：") + name + (unsaved ? QStringLiteral(" *") : QString());
}

QString saveErrorText(const SaveError &error)
{
    switch (error.reason) {
    case SaveError::None:
        return {};
    case SaveError::System:
        return error.system;
    case SaveError::Refused:
        return QStringLiteral("写入被拒绝，原因未知");
    case SaveError::NoTemporaryFile:
        return QStringLiteral("无法在文件夹 %1 中创建临时文件，不能安全替换 %2。请保存到其他位置。")
            .arg(QDir::toNativeSeparators(error.folder), QDir::toNativeSeparators(error.target));
    case SaveError::NoMemory:
        return QStringLiteral("内存不足，无法创建工作簿");
    case SaveError::CellTooLong:
        return QStringLiteral("单元格超过 Excel 的 32,767 个字符");
    case SaveError::MorePhrases:
        return QStringLiteral("短语多于预计的数量");
    case SaveError::Library:
        // The library's text stands alone when there is no system text, otherwise the two are
        // joined by a full-width colon: "zip：disk full".
        return error.system.isEmpty() ? error.library : error.library + u'：' + error.system;
    case SaveError::CutShort:
        return QStringLiteral("工作簿没有完整写入")
               + (error.system.isEmpty() ? QString() : u'：' + error.system);
    }
    return {};
}

QString unencodablePartText(const UnencodablePart &part)
{
    // Keyword leaves the switch, so it, and any value not listed, gets the sentence that quotes
    // the secondary keyword.
    switch (part.where) {
    case UnencodablePart::MainKeyword:
        return QStringLiteral("主关键词");
    case UnencodablePart::CustomSeparator:
        return QStringLiteral("自定义分隔符");
    case UnencodablePart::Campaign:
        return QStringLiteral("推广计划名称");
    case UnencodablePart::Adgroup:
        return QStringLiteral("推广单元名称");
    case UnencodablePart::Bid:
        return QStringLiteral("出价");
    case UnencodablePart::Url:
        return QStringLiteral("访问URL");
    case UnencodablePart::Keyword:
        break;
    }
    return QStringLiteral("副关键词“%1”").arg(part.keyword);
}

QStringList fileFiltersOf(ExportFormat format)
{
    QStringList filters;
    // One filter per file type, in the order fileTypesOf gives them; the patterns sit in the
    // parentheses, where the file dialog reads them as the filter.
    for (const FileType &type : fileTypesOf(format)) {
        switch (type.kind) {
        case FileType::AnyFile:
            filters.append(QStringLiteral("*.*  (%1)").arg(type.patterns));
            break;
        case FileType::Tsv:
            filters.append(QStringLiteral("TSV 文件 (%1)").arg(type.patterns));
            break;
        case FileType::Csv:
            filters.append(QStringLiteral("CSV 文件 (%1)").arg(type.patterns));
            break;
        case FileType::Workbook:
            filters.append(QStringLiteral("Excel 工作簿 (%1)").arg(type.patterns));
            break;
        }
    }
    return filters;
}

QString tidyReportText(const TidyReport &report)
{
    // With nothing changed, one short sentence stands in for a row of zero counts.
    if (!report.changedAnything())
        return QStringLiteral("副关键词无需整理。");
    // The five counts are shown as plain numbers, without grouping.
    return QStringLiteral("整理完成：去除首尾空白 %1 行，合并空白 %2 行，全角转半角 %3 行，删除空行 %4 "
                          "行，删除重复 %5 行。")
        .arg(report.trimmed)
        .arg(report.collapsed)
        .arg(report.halfWidth)
        .arg(report.blankDropped)
        .arg(report.duplicates);
}

namespace {

// The first character of a would-be formula as a message names it: the invisible ones by
// name, the others set off by blanks.
QString formulaStartName(const QString &character)
{
    // The whole string is compared, so only a lone tab, CR or LF is named.
    if (character == u"\t")
        return QStringLiteral("制表符");
    if (character == u"\r")
        return QStringLiteral("回车符");
    if (character == u"\n")
        return QStringLiteral("换行符");
    // Any other character is set off by blanks: "=" gives "以 = 开头".
    return u' ' + character + u' ';
}

} // namespace

QString problemText(const Problem &problem)
{
    switch (problem.code) {
    case ProblemCode::Empty:
        return QStringLiteral("为空");
    case ProblemCode::BlankAtEnds:
        return QStringLiteral("首尾有空格");
    case ProblemCode::TooManyBytes:
        // A limit of 40 and an actual 46 read "超过 40 字节（汉字计 2，当前 46）".
        return QStringLiteral("超过 %1 字节（汉字计 2，当前 %2）").arg(problem.limit).arg(problem.actual);
    case ProblemCode::TooManyCharacters:
        return QStringLiteral("超过 %1 个字符（当前 %2）").arg(problem.limit).arg(problem.actual);
    case ProblemCode::TooManyWords:
        return QStringLiteral("超过 %1 个词（当前 %2）").arg(problem.limit).arg(problem.actual);
    case ProblemCode::ControlCharacter:
        return QStringLiteral("含控制字符");
    case ProblemCode::ForbiddenCharacter:
        return QStringLiteral("含不允许的字符“%1”").arg(problem.character);
    case ProblemCode::MatchSymbol:
        return QStringLiteral("含匹配符号“%1”").arg(problem.character);
    case ProblemCode::Unencodable:
        // The encoding's name is a byte string, read as Latin-1.
        return QStringLiteral("含 %1 无法表示的字符“%2”")
            .arg(QString::fromLatin1(problem.encoding), problem.character);
    case ProblemCode::FormulaStart:
        return QStringLiteral("以%1开头，表格软件会当作公式").arg(formulaStartName(problem.character));
    }
    return {};
}

QString reasonsText(const Problems &problems)
{
    QStringList texts;
    for (const Problem &problem : problems)
        texts.append(problemText(problem));
    // Reasons are joined by a full-width semicolon; no problems give an empty string.
    return texts.join(u'；');
}

namespace {

// A platform's name inside a Chinese sentence: a Latin one set off by blanks.
bool startsLatin(const QString &title)
{
    // Only the first UTF-16 unit decides: below 0x80 counts as Latin, and an empty title does not.
    return !title.isEmpty() && title.front().unicode() < 0x80;
}

QString spacedBefore(const QString &title)
{
    return startsLatin(title) ? u' ' + title : title;
}

QString spacedAfter(const QString &title)
{
    return startsLatin(title) ? title + u' ' : title;
}

QString spacedAround(const QString &title)
{
    // "Google" becomes " Google ", so it sits apart from the Chinese on both sides.
    return spacedAfter(spacedBefore(title));
}

// 「40 字节」, 「80 个字符」
QString lengthLimitText(const PlatformRules &rules)
{
    return rules.unit == LengthUnit::Bytes ? QStringLiteral("%1 字节").arg(rules.maxLength)
                                           : QStringLiteral("%1 个字符").arg(rules.maxLength);
}

// The files' names one after another, the first five of them: 「a_003.txt、a_004.txt 等」.
QString fileNamesText(const QStringList &paths)
{
    constexpr qsizetype kNamed = 5;
    QStringList names;
    // first() needs a count no larger than the list, hence the min; seven paths give five names
    // and then " 等".
    for (const QString &path : paths.first(std::min(kNamed, paths.size())))
        names.append(QFileInfo(path).fileName());
    return names.join(u'、') + (paths.size() > kNamed ? QStringLiteral(" 等") : QString());
}

// What the platform calls an ad group.
QString adgroupWord(Platform platform)
{
    // Google and Microsoft get 广告组; every other platform gets 推广单元.
    const bool english = platform == Platform::Google || platform == Platform::Microsoft;
    return english ? QStringLiteral("广告组") : QStringLiteral("推广单元");
}

} // namespace

QString replaceFilesQuestion(qint64 files, qint64 existing, const QStringList &staleParts)
{
    // With files already there the question asks about overwriting and says how many; otherwise it
    // only asks to go on.
    QString question =
        existing > 0
            ? QStringLiteral("将写入 %1 个文件，其中 %2 个已存在，是否覆盖？").arg(files).arg(existing)
            : QStringLiteral("将写入 %1 个文件，是否继续？").arg(files);
    // Files left over from an earlier split that the export will delete are named on a second
    // line.
    if (!staleParts.isEmpty())
        question += QStringLiteral("\n写完后还将删除上次拆分多出的 %1 个文件：%2")
                        .arg(groupedNumber(staleParts.size()), fileNamesText(staleParts));
    return question;
}

QString staleLeftText(const QStringList &staleParts)
{
    return QStringLiteral("无法删除上次拆分多出的 %1 个文件，请手动删除：%2")
        .arg(groupedNumber(staleParts.size()), fileNamesText(staleParts));
}

QString exportedText(qint64 rows, const QString &firstPath, qint64 files)
{
    QString written =
        QStringLiteral("已导出 %1 行：%2").arg(groupedNumber(rows), QFileInfo(firstPath).fileName());
    // A single file, or none, is named alone with no file count.
    if (files <= 1)
        return written;
    return written + QStringLiteral(" 等 %1 个文件").arg(groupedNumber(files));
}

QString cancelledExportText(qint64 filesWritten)
{
    // Zero files written gets its own wording rather than "前 0 个".
    if (filesWritten == 0)
        return QStringLiteral("已取消，未写入文件");
    return QStringLiteral("已取消，已写入前 %1 个文件").arg(groupedNumber(filesWritten));
}

QString cancelledListRunText()
{
    return QStringLiteral("已取消，关键词列表已恢复");
}

QString cancelledImportText()
{
    return QStringLiteral("已取消导入，副关键词未改变");
}

QString cancelledProjectOpenText()
{
    return QStringLiteral("已取消打开项目，窗口内容未改变");
}

QString groupCountText(const GroupCount &count)
{
    // An exact count says how many lines will be made; otherwise the count is an upper bound.
    return (count.exact ? QStringLiteral("将生成 %1 行") : QStringLiteral("最多 %1 行"))
        .arg(groupedNumber(count.phrases));
}

QString groupFaultText(const GroupCheck &check)
{
    // None leaves the switch and gives the empty string, as does any unlisted value.
    switch (check.fault) {
    case GroupFault::None:
        break;
    case GroupFault::NoGroups:
        return QStringLiteral("还没有组");
    case GroupFault::TooManyGroups:
        return QStringLiteral("组“%1”超出了 %2 组的上限").arg(check.name).arg(kMaxGroups);
    case GroupFault::EmptyGroup:
        return QStringLiteral("组“%1”没有关键词").arg(check.name);
    case GroupFault::DuplicateName:
        return QStringLiteral("组名“%1”重复").arg(check.name);
    case GroupFault::UnknownGroup:
        return QStringLiteral("组合顺序中的“%1”不是任何一组的名称").arg(check.name);
    case GroupFault::EmptyPattern:
        return QStringLiteral("有一个组合顺序是空的");
    }
    return {};
}

QString adgroupProblemText(const std::optional<AdgroupProblem> &problem)
{
    // No problem gives an empty string.
    if (!problem)
        return {};
    const QString group = adgroupWord(problem->platform);
    const QString limit =
        QStringLiteral("%1每个%2最多 %3 个关键词")
            .arg(spacedAfter(platformTitle(problem->platform)), group, groupedNumber(problem->limit));
    // A cap of 0 means the rows are not split, so all of them land in one group and the message
    // points to the option; otherwise the cap that is set is itself above the platform's limit.
    if (problem->perAdgroup == 0)
        return QStringLiteral("共 %1 行将写入同一个%2，超过上限（%3）；可在“选项 › "
                              "导出”中设置“每个单元最多 N 行”。")
            .arg(groupedNumber(problem->rows), group, limit);
    return QStringLiteral("每个单元最多 %1 行，超过上限（%2）。")
        .arg(groupedNumber(problem->perAdgroup), limit);
}

QString runCheckSummaryText(const RunCheckSummary &summary)
{
    const QString platform = platformTitle(summary.rules.platform);
    const QString start = QStringLiteral("将生成 %1 行，").arg(groupedNumber(summary.total));
    // No violations: one sentence says every line meets the platform's rules.
    if (summary.violations.count == 0)
        return start + QStringLiteral("全部符合%1的要求。").arg(spacedAround(platform));
    // When only the length limit is broken, the limit itself is named, such as "40 字节"; otherwise
    // the message speaks of the platform's rules in general.
    const QString what =
        summary.lengthAlone
            ? QStringLiteral("超过%1 %2的上限").arg(spacedBefore(platform), lengthLimitText(summary.rules))
            : QStringLiteral("不符合%1的要求").arg(spacedAround(platform));
    return start
           + QStringLiteral("其中%1%2 行%3。")
                 .arg(summary.violations.exact ? QStringLiteral(" ") : QStringLiteral("最多 "),
                      groupedNumber(summary.violations.count), what);
}

QString problemsTsv(const QString &fileProblem, const QList<CheckProblem> &problems)
{
    // CRLF line ends throughout; the header row comes first, then the file's own problem, then a
    // row per phrase.
    const QString crLf = QStringLiteral("\r\n");
    QString tsv = QStringLiteral("行号\t关键词\t原因") + crLf;
    if (!fileProblem.isEmpty())
        tsv += u"\t\t" + fileProblem + crLf;
    for (const CheckProblem &problem : problems)
        tsv += QString::number(problem.line) + u'\t' + problem.phrase + u'\t' + reasonsText(problem.problems)
               + crLf;
    return tsv;
}

QString valueFaultText(ValueFault fault, const ExportProfile &profile, int nameLimit)
{
    switch (fault) {
    case ValueFault::None:
        return {};
    case ValueFault::NotPositiveDecimal:
        return QStringLiteral("出价应为大于 0 的数，最多两位小数，如 1.5");
    case ValueFault::OutOfRange: {
        // The largest bid is divided by 100 and shown with two decimals, so 99999 reads "999.99";
        // with no largest the range ends at "0.00".
        const std::optional<qint64> largest = bidRangeOf(profile).largest;
        return QStringLiteral("出价超出平台的范围 0.01 到 %1")
            .arg(QString::number(double(largest.value_or(0)) / 100, 'f', 2));
    }
    case ValueFault::NotWebAddress:
        return QStringLiteral("网址应以 http:// 或 https:// 开头并含域名，如 https://www.example.com/");
    case ValueFault::ControlCharacter:
        return QStringLiteral("名称不能含换行符、制表符等控制字符");
    case ValueFault::TooLong:
        // The profile's unit decides between bytes and characters; the number shown is the limit
        // the caller passes.
        if (nameLimitsOf(profile).unit == LengthUnit::Bytes)
            return QStringLiteral("名称最多 %1 字节（汉字计 2）").arg(nameLimit);
        return QStringLiteral("名称最多 %1 个字符").arg(nameLimit);
    }
    return {};
}

QString exportProfileFaultsText(const ExportProfile &profile)
{
    const ProfileFaults faults = faultsOf(profile);
    const NameLimits limits = nameLimitsOf(profile);
    // Fields in the order they are shown; bid and URL pass no name limit.
    const std::pair<const char16_t *, QString> fields[] = {
        {u"出价", valueFaultText(faults.bid, profile, 0)},
        {u"访问URL", valueFaultText(faults.url, profile, 0)},
        {u"推广计划", valueFaultText(faults.campaign, profile, limits.campaign)},
        {u"推广单元", valueFaultText(faults.adgroup, profile, limits.adgroup)},
        {u"匹配方式", faults.severalMatchTypes
                          ? QStringLiteral("中文平台每个推广单元中同一关键词只能有一种匹配方式")
                          : QString()}};
    QString text;
    for (const auto &[field, fault] : fields) {
        // Fields without a fault are skipped; each one with a fault takes its own line.
        if (!fault.isEmpty())
            text += u'\n' + QString::fromUtf16(field) + QStringLiteral("：") + fault;
    }
    // The lead sentence is added only when at least one field has a fault, so a sound profile
    // gives an empty string.
    return text.isEmpty() ? text : QStringLiteral("导出设置有误，请在“选项 › 导出”中修改：") + text;
}

} // namespace tarvique

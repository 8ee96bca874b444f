/*
 * Turns the result and fault records of the command-line tool into message text, in Chinese or
 * English according to the flag each function takes. Each public function switches on a reason or
 * fault code, takes a fixed pattern for that code and fills its %n placeholders from the record's
 * fields. Helpers in the anonymous namespaces supply shared pieces: import and problem patterns,
 * value-fault reasons, names for invisible characters and shortened path lists. Several counts are
 * formatted with the English locale, so their digit grouping does not follow the system. No state
 * is kept between calls.
 */
#include "cli/CliWording.h"

#include "cli/CliOptions.h"

#include <QDir>
#include <QLocale>

namespace tarvique {

namespace {

// Gives the bare pattern for an import reason. The TextTooLarge, UnknownEncodingName and
// NoSuchColumn patterns still hold %1 or %2, which importFailureText fills.
QString importReasonText(ImportReason reason, bool chinese)
{
    switch (reason) {
    case ImportReason::None:
        return {};
    case ImportReason::Missing:
        return pick(chinese, u"文件不存在。", u"the file does not exist.");
    case ImportReason::Folder:
        return pick(chinese, u"这是一个文件夹，不是文件。", u"this is a folder, not a file.");
    case ImportReason::Pipe:
        return pick(chinese, u"这是一个命名管道（FIFO），不是普通文件。",
                    u"this is a named pipe (FIFO), not a regular file.");
    case ImportReason::Device:
        return pick(chinese, u"这是一个设备文件，不是普通文件。", u"this is a device, not a regular file.");
    case ImportReason::Socket:
        return pick(chinese, u"这是一个套接字，不是普通文件。", u"this is a socket, not a regular file.");
    case ImportReason::NoPermission:
        return pick(chinese, u"没有读取此文件的权限。", u"no permission to read the file.");
    case ImportReason::SystemFailure:
        return {}; // the system's own words say it
    case ImportReason::TextTooLarge:
        return pick(chinese, u"文件过大（%1），最多可导入 64 MB，请拆分后导入。",
                    u"the file is too large (%1); at most 64 MB can be imported, split it first.");
    case ImportReason::WorkbookTooLarge:
        return pick(chinese, u"工作簿过大（解压后超过 200 MB），无法导入。",
                    u"the workbook is too large (over 200 MB unpacked) to import.");
    case ImportReason::WorkbookTextTooLarge:
        return pick(chinese, u"工作簿单元格中的文字合计超过 200 MB，无法导入。",
                    u"the workbook's cells hold more than 200 MB of text together; it cannot be imported.");
    case ImportReason::NotAWorkbook:
        return pick(chinese, u"不是有效的 Excel 工作簿（.xlsx）文件。",
                    u"not a valid Excel workbook (.xlsx).");
    case ImportReason::BinaryData:
        return pick(chinese, u"文件含有二进制数据，不是文本文件。", u"the file holds binary data, not text.");
    case ImportReason::NoKeywords:
        return pick(chinese, u"文件中没有可导入的关键词。", u"the file holds no keywords to import.");
    case ImportReason::Xls:
        return pick(chinese, u"不支持 .xls 格式，请在 Excel 中另存为 .xlsx 或 .csv。",
                    u"the .xls format is not supported; save it as .xlsx or .csv in Excel.");
    case ImportReason::Encrypted:
        return pick(chinese, u"工作簿设有打开密码，请在 Excel 中取消密码后再导入。",
                    u"the workbook is protected by a password; remove it in Excel first.");
    case ImportReason::UndetectedEncoding:
        return pick(chinese, u"无法确定文件的编码。", u"the file's encoding cannot be determined.");
    case ImportReason::UnknownEncodingName:
        return pick(chinese, u"不认识的编码：%1", u"unknown encoding: %1");
    case ImportReason::NoSuchColumn:
        return pick(chinese, u"没有第 %1 列：文件只有 %2 列。", u"there is no column %1: the file has %2.");
    }
    // Reached only for a value outside the listed cases, which gets empty text.
    return {};
}

// Patterns for the problems found in a keyword. problemText fills their placeholders according to
// the code.
QString problemPattern(ProblemCode code, bool chinese)
{
    switch (code) {
    case ProblemCode::Empty:
        return pick(chinese, u"为空", u"empty");
    case ProblemCode::BlankAtEnds:
        return pick(chinese, u"首尾有空格", u"blank at the start or end");
    case ProblemCode::TooManyBytes:
        return pick(chinese, u"超过 %1 字节（汉字计 2，当前 %2）",
                    u"longer than %1 bytes (a Chinese character counts 2; now %2)");
    case ProblemCode::TooManyCharacters:
        return pick(chinese, u"超过 %1 个字符（当前 %2）", u"longer than %1 characters (now %2)");
    case ProblemCode::TooManyWords:
        return pick(chinese, u"超过 %1 个词（当前 %2）", u"more than %1 words (now %2)");
    case ProblemCode::ControlCharacter:
        return pick(chinese, u"含控制字符", u"holds a control character");
    case ProblemCode::ForbiddenCharacter:
        return pick(chinese, u"含不允许的字符“%1”", u"holds the character \"%1\", which is not allowed");
    case ProblemCode::MatchSymbol:
        return pick(chinese, u"含匹配符号“%1”", u"holds the match symbol \"%1\"");
    // The English wording puts %2 before %1. Qt's multi-argument arg fills placeholders by number,
    // so passing (encoding, character) still puts each value in its place in both languages.
    case ProblemCode::Unencodable:
        return pick(chinese, u"含 %1 无法表示的字符“%2”", u"holds \"%2\", which %1 cannot represent");
    case ProblemCode::FormulaStart:
        return pick(chinese, u"以%1开头，表格软件会当作公式",
                    u"starts with %1: a spreadsheet takes it for a formula");
    }
    return {};
}

// The first character of a would-be formula as the message names it: the invisible ones by
// name, the others as they are (set off by blanks in Chinese).
QString formulaStartName(const QString &character, bool chinese)
{
    if (character == u"\t")
        return pick(chinese, u"制表符", u"a tab");
    if (character == u"\r")
        return pick(chinese, u"回车符", u"a carriage return");
    if (character == u"\n")
        return pick(chinese, u"换行符", u"a line feed");
    // The Chinese pattern 以%1开头 has no blanks around the placeholder, so a visible character is
    // padded here: "=" becomes 以 = 开头. The named invisible characters need no padding.
    return chinese ? u' ' + character + u' ' : character;
}

} // namespace

// System returns the operating system's own text unchanged. Library and CutShort add ": " and the
// system text only when that text is non-empty, so an empty system text leaves no dangling colon.
QString saveErrorText(const SaveError &error, bool chinese)
{
    switch (error.reason) {
    case SaveError::None:
        return {};
    case SaveError::System:
        return error.system;
    case SaveError::Refused:
        return pick(chinese, u"写入被拒绝，原因未知", u"the write was refused for no known reason");
    case SaveError::NoTemporaryFile:
        // One arg call fills folder and target together, so a path containing "%2" is not taken
        // for a placeholder. Both paths are shown with the platform's native separators.
        return pick(chinese, u"无法在文件夹 %1 中创建临时文件，不能安全替换 %2。请保存到其他位置。",
                    u"cannot make a temporary file in the folder %1 to replace %2 safely; save it elsewhere.")
            .arg(QDir::toNativeSeparators(error.folder), QDir::toNativeSeparators(error.target));
    case SaveError::NoMemory:
        return pick(chinese, u"内存不足，无法创建工作簿", u"not enough memory to create the workbook");
    case SaveError::CellTooLong:
        return pick(chinese, u"第 %1 条短语超过 Excel 单元格的 32,767 个字符",
                    u"phrase %1 is longer than an Excel cell's 32,767 characters")
            .arg(error.line);
    case SaveError::MorePhrases:
        return pick(chinese, u"短语多于预计的数量", u"more phrases than counted");
    case SaveError::Library:
        return error.system.isEmpty() ? error.library
                                      : error.library + pick(chinese, u"：", u": ") + error.system;
    case SaveError::CutShort:
        return pick(chinese, u"工作簿没有完整写入", u"the workbook was cut short")
               + (error.system.isEmpty() ? QString() : pick(chinese, u"：", u": ") + error.system);
    }
    return {};
}

// Unreadable passes the system's text through. MissingPart, DamagedPart, NewerFormat and WrongType
// fill reading.detail into their pattern.
QString projectFaultText(const ProjectReading &reading, bool chinese)
{
    switch (reading.fault) {
    case ProjectFault::None:
        return {};
    case ProjectFault::Unreadable:
        return reading.system;
    case ProjectFault::NotAProject:
        return pick(chinese, u"不是 Tarvique 项目文件", u"not a Tarvique project file");
    case ProjectFault::MissingPart:
        return pick(chinese, u"缺少 %1", u"%1 is missing").arg(reading.detail);
    case ProjectFault::DamagedPart:
        return pick(chinese, u"%1 已损坏", u"%1 is damaged").arg(reading.detail);
    case ProjectFault::NewerFormat:
        return pick(chinese, u"由较新版本的 Tarvique 保存（格式 %1），请升级后再打开",
                    u"saved by a newer Tarvique (format %1); upgrade to open it")
            .arg(reading.detail);
    case ProjectFault::TooLarge:
        return pick(chinese, u"解压后超过 1 GB", u"it unpacks to more than 1 GB");
    case ProjectFault::WrongType:
        return pick(chinese, u"%1 的值类型不对", u"the value of %1 has the wrong type").arg(reading.detail);
    }
    return {};
}

// Keyword, and any value outside the listed cases, reaches the shared return below, which quotes
// part.keyword.
QString unencodablePartText(const UnencodablePart &part, bool chinese)
{
    switch (part.where) {
    case UnencodablePart::MainKeyword:
        return pick(chinese, u"主关键词", u"the main keyword");
    case UnencodablePart::CustomSeparator:
        return pick(chinese, u"自定义分隔符", u"the separator");
    case UnencodablePart::Campaign:
        return pick(chinese, u"推广计划名称", u"the campaign name");
    case UnencodablePart::Adgroup:
        return pick(chinese, u"推广单元名称", u"the ad group name");
    case UnencodablePart::Bid:
        return pick(chinese, u"出价", u"the bid");
    case UnencodablePart::Url:
        return pick(chinese, u"访问URL", u"the URL");
    case UnencodablePart::Keyword:
        break;
    }
    return pick(chinese, u"副关键词“%1”", u"the keyword \"%1\"").arg(part.keyword);
}

// The arguments depend on the code. The three size codes take the limit, then the actual value,
// through two chained arg calls that fill %1 and then %2. For example, limit 40 and actual 52 give
// "longer than 40 characters (now 52)". Codes whose pattern has no placeholder return it
// unchanged.
QString problemText(const Problem &problem, bool chinese)
{
    QString pattern = problemPattern(problem.code, chinese);
    switch (problem.code) {
    case ProblemCode::TooManyBytes:
    case ProblemCode::TooManyCharacters:
    case ProblemCode::TooManyWords:
        return pattern.arg(problem.limit).arg(problem.actual);
    case ProblemCode::ForbiddenCharacter:
    case ProblemCode::MatchSymbol:
        return pattern.arg(problem.character);
    case ProblemCode::Unencodable:
        // The encoding name is a Latin-1 byte string and is converted here. A single call keeps a
        // character such as "%1" from being filled a second time.
        return pattern.arg(QString::fromLatin1(problem.encoding), problem.character);
    case ProblemCode::FormulaStart:
        return pattern.arg(formulaStartName(problem.character, chinese));
    default:
        return pattern;
    }
}

// Joins every problem's text with a separator suited to the language. An empty list gives an empty
// string.
QString reasonsText(const Problems &problems, bool chinese)
{
    QStringList texts;
    for (const Problem &problem : problems)
        texts.append(problemText(problem, chinese));
    return texts.join(pick(chinese, u"；", u"; "));
}

namespace {

// nameLimit: the limit of the name the option gives.
QString valueFaultReason(ValueFault fault, const ExportProfile &profile, int nameLimit, bool chinese)
{
    switch (fault) {
    case ValueFault::None:
        return {};
    case ValueFault::NotPositiveDecimal:
        return pick(chinese, u"出价应为大于 0 的数，最多两位小数，如 1.5",
                    u"a bid is a number above 0 with at most two decimals, such as 1.5");
    case ValueFault::OutOfRange: {
        // The largest bid is held in hundredths: 99999 is shown as 999.99, always with two
        // decimals. With no largest value, %1 is filled with an empty string.
        const BidRange range = bidRangeOf(profile);
        const QString largest =
            range.largest ? QString::number(double(*range.largest) / 100, 'f', 2) : QString();
        return pick(chinese, u"出价超出平台的范围 0.01 到 %1",
                    u"the bid is beyond the platform's range of 0.01 to %1")
            .arg(largest);
    }
    case ValueFault::NotWebAddress:
        return pick(
            chinese, u"网址应以 http:// 或 https:// 开头并含域名，如 https://www.example.com/",
            u"an address starts with http:// or https:// and names a host, such as https://www.example.com/");
    case ValueFault::ControlCharacter:
        return pick(chinese, u"名称不能含换行符、制表符等控制字符",
                    u"a name cannot hold line breaks, tabs or other control characters");
    case ValueFault::TooLong:
        // Byte-counting profiles mention that a Chinese character counts as two bytes. Other
        // profiles state the same limit in characters.
        if (nameLimitsOf(profile).unit == LengthUnit::Bytes)
            return pick(chinese, u"名称最多 %1 字节（汉字计 2）",
                        u"a name has at most %1 bytes (a Chinese character counts 2)")
                .arg(nameLimit);
        return pick(chinese, u"名称最多 %1 个字符", u"a name has at most %1 characters").arg(nameLimit);
    }
    return {};
}

} // namespace

QString valueFaultText(ValueFault fault, const ExportProfile &profile, const QString &option,
                       const QString &value, bool chinese)
{
    // The limit is chosen by the option's name: "--adgroup" takes the ad group limit, and every
    // other option takes the campaign limit. valueFaultReason reads it only for TooLong.
    const NameLimits limits = nameLimitsOf(profile);
    const int nameLimit = option == u"--adgroup" ? limits.adgroup : limits.campaign;
    // One arg call with three strings keeps a typed value such as "50%1" literal instead of having
    // it filled by the following argument.
    return pick(chinese, u"%1 的值“%2”无效：%3", u"bad %1 value \"%2\": %3")
        .arg(option, value, valueFaultReason(fault, profile, nameLimit, chinese));
}

QString severalMatchTypesText(bool chinese)
{
    return pick(chinese,
                u"-f cn-bulk 只能用一种 --match：百度等中文平台每个推广单元中同一关键词只能有一种匹配方式",
                u"-f cn-bulk takes one --match only: the Chinese platforms allow one match type per keyword "
                u"in a unit");
}

// SystemFailure returns the detail text itself, because its pattern is empty. Reasons without
// placeholders return the pattern as it is.
QString importFailureText(const ImportResult &result, bool chinese)
{
    QString text = importReasonText(result.reason, chinese);
    switch (result.reason) {
    case ImportReason::SystemFailure:
        return result.detail;
    case ImportReason::TextTooLarge:
        // The size uses the system locale with one decimal and traditional 1024-based units: 70 ×
        // 1,048,576 bytes gives "70.0 MB".
        return text.arg(QLocale().formattedDataSize(result.size, 1, QLocale::DataSizeTraditionalFormat));
    case ImportReason::UnknownEncodingName:
        return text.arg(result.detail);
    case ImportReason::NoSuchColumn:
        // The column is shown one higher than stored, so a stored 3 reads "there is no column 4".
        // The second number comes from columnCount().
        return text.arg(result.column + 1).arg(result.columnCount());
    default:
        return text;
    }
}

QString templateFaultText(const BulkTemplate &bulkTemplate, bool chinese)
{
    switch (bulkTemplate.fault) {
    case TemplateFault::None:
        return {};
    case TemplateFault::Unreadable:
        // A template that cannot be read is worded as an import failure, taken from the template's
        // own reading record.
        return importFailureText(bulkTemplate.reading, chinese);
    case TemplateFault::NoHeader:
        return pick(chinese, u"文件的第一行是空的，没有表头。",
                    u"the file's first row is blank: it has no header.");
    case TemplateFault::NoKeywordColumn:
        return pick(chinese, u"模板的表头中没有关键词列（如“关键词”或“关键词名称”）。",
                    u"the template's header has no keyword column (such as 关键词 or 关键词名称).");
    case TemplateFault::TooManyColumns:
        return pick(chinese, u"模板的表头超过 %1 列。", u"the template's header has more than %1 columns.")
            .arg(kMaxTemplateColumns);
    }
    return {};
}

namespace {

// Files named one after another, the first five of them: 「a、b、c、d、e 等」 or "a, b, c, d, e ...".
QString pathsText(const QStringList &paths, bool chinese)
{
    // QStringList::first(n) needs n no larger than the list's size, hence the min. Seven paths
    // give five names followed by " ..." (" 等" in Chinese). An empty list gives an empty string.
    constexpr qsizetype kNamed = 5;
    QStringList named;
    for (const QString &path : paths.first(std::min(kNamed, paths.size())))
        named.append(QDir::toNativeSeparators(path));
    const QString more = paths.size() > kNamed ? pick(chinese, u" 等", u" ...") : QString();
    return named.join(pick(chinese, u"、", u", ")) + more;
}

} // namespace

QString removedPartsText(const QStringList &paths, bool chinese)
{
    // The count uses the English locale, so 1234 always reads "1,234". The list itself comes from
    // pathsText.
    return pick(chinese, u"已删除上次拆分多出的 %1 个文件：%2",
                u"removed %1 files an earlier split left beyond the new parts: %2")
        .arg(QLocale(QLocale::English).toString(paths.size()), pathsText(paths, chinese));
}

QString staleLeftText(const QStringList &paths, bool chinese)
{
    // Same count formatting and path list as removedPartsText, with wording that asks the user to
    // delete the files.
    return pick(
               chinese, u"无法删除上次拆分多出的 %1 个文件，请手动删除：%2",
               u"cannot remove %1 files an earlier split left beyond the new parts; remove them yourself: %2")
        .arg(QLocale(QLocale::English).toString(paths.size()), pathsText(paths, chinese));
}

QString groupFaultText(const GroupCheck &check, bool chinese, const QString &option)
{
    // The option string is used only by UnknownGroup and EmptyPattern. The other codes ignore it.
    switch (check.fault) {
    case GroupFault::None:
        return {};
    case GroupFault::NoGroups:
        return pick(chinese, u"没有组（用 --group 给出）", u"no groups (give them with --group)");
    case GroupFault::TooManyGroups:
        return pick(chinese, u"组“%1”是第 7 个组：最多 6 个", u"the group \"%1\" is a seventh; at most six")
            .arg(check.name);
    case GroupFault::EmptyGroup:
        return pick(chinese, u"组“%1”没有关键词", u"the group \"%1\" has no keywords").arg(check.name);
    case GroupFault::DuplicateName:
        return pick(chinese, u"组名“%1”重复", u"the group name \"%1\" is given twice").arg(check.name);
    case GroupFault::UnknownGroup:
        return pick(chinese, u"%1 中的组“%2”不存在（用 --group 给出）",
                    u"%1 names the group \"%2\", which no --group gives")
            .arg(option, check.name);
    case GroupFault::EmptyPattern:
        return pick(chinese, u"%1 中没有组名", u"%1 names no group").arg(option);
    }
    return {};
}

QString groupOptionFaultText(GroupOptionFault fault, const QString &option, bool chinese)
{
    // The option fills %1 only for WithSchemeOption and WithoutGroup. The other two faults ignore
    // it.
    switch (fault) {
    case GroupOptionFault::WithSchemeOption:
        return pick(chinese, u"--group 不可与 %1 同用", u"--group cannot be used together with %1")
            .arg(option);
    case GroupOptionFault::WithoutGroup:
        return pick(chinese, u"%1 需要 --group", u"%1 needs --group").arg(option);
    case GroupOptionFault::StandardInputTwice:
        return pick(chinese, u"只能有一个组从标准输入（-）读取",
                    u"only one group may read standard input (-)");
    case GroupOptionFault::AdgroupByWithoutBulkSheet:
        return pick(chinese, u"--adgroup-by 只用于批量表格式（-f google-editor、msads-bulk 或 cn-bulk）",
                    u"--adgroup-by goes with the bulk sheets only (-f google-editor, msads-bulk or cn-bulk)");
    }
    return {};
}

QString groupValueText(GroupValue value, bool chinese)
{
    // Describes the form each kind of group option value takes, for messages about a malformed
    // value.
    switch (value) {
    case GroupValue::GroupFile:
        return pick(chinese, u"组名=文件", u"NAME=FILE");
    case GroupValue::Pattern:
        return pick(chinese, u"以空格分隔的组名", u"group names separated by blanks");
    case GroupValue::CharacterRange:
        return pick(chinese, u"最少-最多字数，如 4-12", u"a range of characters such as 4-12");
    case GroupValue::ByteLimit:
        return pick(chinese, u"1 到 10000 的整数", u"1 to 10000");
    }
    return {};
}

QString mostLinesText(qint64 lines, bool chinese)
{
    // Formats the line count with the English locale, as removedPartsText does.
    return pick(chinese, u"筛选条件在生成时才排除短语：最多生成 %1 行。",
                u"the filters leave phrases out as they are made: at most %1 lines.")
        .arg(QLocale(QLocale::English).toString(lines));
}

QString adgroupProblemText(const AdgroupProblem &problem, bool chinese)
{
    const QLocale numbers(QLocale::English);
    const QString platform = platformTitle(problem.platform);
    // A perAdgroup of zero means every row lands in one ad group, so the message suggests
    // --per-adgroup. Any other value is reported as the per-group count that exceeds the
    // platform's limit. The Chinese patterns put the platform title directly after 超过, with no
    // blank.
    if (problem.perAdgroup == 0)
        return pick(chinese,
                    u"共 %1 行将写入同一个推广单元，超过%2每个推广单元最多 %3 个关键词的上限；请用 "
                    u"--per-adgroup 分开。",
                    u"all %1 rows go into one ad group, over %2's limit of %3 keywords per ad group; split "
                    u"them with --per-adgroup.")
            .arg(numbers.toString(problem.rows), platform, numbers.toString(problem.limit));
    return pick(chinese, u"--per-adgroup %1 超过%2每个推广单元最多 %3 个关键词的上限。",
                u"--per-adgroup %1 is over %2's limit of %3 keywords per ad group.")
        .arg(numbers.toString(problem.perAdgroup), platform, numbers.toString(problem.limit));
}

} // namespace tarvique

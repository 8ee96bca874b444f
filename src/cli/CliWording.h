#pragma once

#include "core/BulkTemplate.h"
#include "core/Export.h"
#include "core/ExportValues.h"
#include "core/GroupRun.h"
#include "core/KeywordImport.h"
#include "core/PlatformCheck.h"
#include "core/PlatformRules.h"
#include "core/ProjectFile.h"
#include "core/RunWriter.h"

#include <QString>

namespace tarvique {

// The command-line tool's words for what the core reports by code, in Chinese or English
// as the locale asks.

// Why a file gave no keywords: 「文件不存在。」 or "the file does not exist."
QString importFailureText(const ImportResult &result, bool chinese);

// Why a template file cannot head a bulk sheet: why it could not be read, or
// 「模板的表头中没有关键词列（如“关键词”或“关键词名称”）。」 ...
QString templateFaultText(const BulkTemplate &bulkTemplate, bool chinese);

// Why a file or the output could not be written: the system's reason, 「写入被拒绝，原因未知」
// or "the write was refused for no known reason" ...
QString saveErrorText(const SaveError &error, bool chinese);

// What is wrong with a project file: 「缺少 list.txt」 or "list.txt is missing" ...
QString projectFaultText(const ProjectReading &reading, bool chinese);

// The part of a run an encoding cannot hold: 「副关键词“表情😀”」 or "the keyword \"表情😀\"" ...
QString unencodablePartText(const UnencodablePart &part, bool chinese);

// Why a phrase breaks the rules: 「超过 40 字节（汉字计 2，当前 46）」 or
// "longer than 40 bytes (a Chinese character counts 2; now 46)".
QString problemText(const Problem &problem, bool chinese);
// All of them in one line, joined by 「；」 or "; ".
QString reasonsText(const Problems &problems, bool chinese);

// Why the output as a whole breaks the platform's limit of keywords per ad group, with the
// option that mends it.
QString adgroupProblemText(const AdgroupProblem &problem, bool chinese);

// Why an export option's value cannot be written, after the option and its value:
// 「--bid 的值“abc”无效：出价应为正数，最多两位小数」.
QString valueFaultText(ValueFault fault, const ExportProfile &profile, const QString &option,
                       const QString &value, bool chinese);
// Why a Chinese bulk sheet takes one --match only.
QString severalMatchTypesText(bool chinese);

// Why the groups of a combination run cannot run, as checkGroupRun finds it or the command
// line shows sooner: 「组“地域”没有关键词」 or "the group \"地域\" has no keywords" ... A group
// no --group gives is named with the option that names it (option: "--pattern").
QString groupFaultText(const GroupCheck &check, bool chinese, const QString &option = {});

// What else the command line of a combination run gets wrong.
enum class GroupOptionFault {
    WithSchemeOption,   // option: -m, -k, -w or --any-order, given with --group
    WithoutGroup,       // option: a combination run's option, given without --group
    StandardInputTwice, // two groups read "-"
    AdgroupByWithoutBulkSheet,
};
// 「--group 不可与 -m 同用」 or "--group cannot be used together with -m" ...
QString groupOptionFaultText(GroupOptionFault fault, const QString &option, bool chinese);

// The values a combination run's options take, as a message on a bad one names them.
enum class GroupValue { GroupFile, Pattern, CharacterRange, ByteLimit };
// 「组名=文件」 or "NAME=FILE" ...
QString groupValueText(GroupValue value, bool chinese);

// A count with filters is what the run makes at most:
// 「筛选条件在生成时才排除短语：最多生成 1,234 行。」
QString mostLinesText(qint64 lines, bool chinese);

// The parts of an earlier, longer --split removed once the new ones were written:
// 「已删除上次拆分多出的 4 个文件：kw_003.csv、kw_004.csv、kw_005.csv、kw_006.csv」.
QString removedPartsText(const QStringList &paths, bool chinese);
// Those that could not be removed, which a reader of the parts would take for new ones.
QString staleLeftText(const QStringList &paths, bool chinese);

} // namespace tarvique

#pragma once

#include "core/BulkTemplate.h"
#include "core/Export.h"
#include "core/ExportProfile.h"
#include "core/ExportValues.h"
#include "core/KeywordImport.h"
#include "core/PlatformCheck.h"
#include "core/PlatformRules.h"
#include "core/ProjectFile.h"
#include "core/RunWriter.h"
#include "core/Tidy.h"

#include <QString>

namespace tarvique {

// The window's words for what the core reports by code: Chinese, as the window speaks.

// Why a file gave no keywords: 「文件不存在。」, 「文件过大（65.0 MB），…」 ...
QString importFailureText(const ImportResult &result);

// Why a template file cannot head a bulk sheet: why it could not be read, or
// 「模板的表头中没有关键词列（如“关键词”或“关键词名称”）。」 ...
QString templateFaultText(const BulkTemplate &bulkTemplate);

// A quote that opened a cell and never closed it, read as a plain character:
// 「kw.csv 第 2 行的引号没有配对，已按普通字符读取」
QString strayQuoteText(const QString &name, qsizetype line);

// Why a file could not be saved: the system's reason, 「写入被拒绝，原因未知」,
// 「无法在文件夹 … 中创建临时文件，不能安全替换 …。请保存到其他位置。」 ...
QString saveErrorText(const SaveError &error);
// What is wrong with a project file: 「缺少 list.txt」, 「不是 Tarvique 项目文件」 ...
QString projectFaultText(const ProjectReading &reading);
// The status bar's 「项目：客户A」, with 「 *」 while it has unsaved changes.
QString projectStatusText(const QString &name, bool unsaved);

// The part of a run an encoding cannot hold: 主关键词, 推广计划名称, 副关键词“…” ...
QString unencodablePartText(const UnencodablePart &part);

// The save dialog's filters for a format, the proposed one first: 「CSV 文件 (*.csv)」 ...
QStringList fileFiltersOf(ExportFormat format);

// What tidying changed: 「整理完成：…」 or 「副关键词无需整理。」
QString tidyReportText(const TidyReport &report);

// Why a phrase breaks the rules: 「超过 40 字节（汉字计 2，当前 46）」 ...
QString problemText(const Problem &problem);
// All of them in one line, joined by 「；」, as the check's table shows them.
QString reasonsText(const Problems &problems);

// The file's ad-group problem: 「共 5,001 行将写入同一个推广单元，超过上限（…）；…」 or
// 「每个单元最多 8,000 行，超过上限（…）。」, 广告组 for Google and Microsoft; empty without one.
QString adgroupProblemText(const std::optional<AdgroupProblem> &problem);

// What an export wrote: 「已导出 1,265,110 行：北京鲜花_001.xlsx 等 5 个文件」, or with one
// file 「已导出 12 行：20240307.txt」 (the first file's name, without its folder).
QString exportedText(qint64 rows, const QString &firstPath, qint64 files);
// An export stopped by the user: 「已取消，未写入文件」, or for a split whose first files were
// written already 「已取消，已写入前 3 个文件」.
QString cancelledExportText(qint64 filesWritten);
// A run into the keyword list stopped by the user, the list as it was before:
// 「已取消，关键词列表已恢复」.
QString cancelledListRunText();
// An import stopped by the user, the secondary keywords as they were: 「已取消导入，副关键词未改变」.
QString cancelledImportText();
// Opening a project stopped by the user, the window as it was:
// 「已取消打开项目，窗口内容未改变」.
QString cancelledProjectOpenText();

// What a combination run comes to: 「将生成 1,200 行」, with filters 「最多 1,200 行」.
QString groupCountText(const GroupCount &count);
// What keeps a combination run from running: 「组“地域”没有关键词」 ...
QString groupFaultText(const GroupCheck &check);

// What is told before a run: 「将生成 91,390 行，其中 1,204 行超过百度 40 字节的上限。」,
// 「其中最多 …」 for a count that is only a bound, 「全部符合百度的要求。」 when none breaks them.
QString runCheckSummaryText(const RunCheckSummary &summary);

// 「行号\t关键词\t原因」 and a row per problem, CR LF after each, for pasting into a sheet.
// A problem of the file as a whole comes first, without line and phrase.
QString problemsTsv(const QString &fileProblem, const QList<CheckProblem> &problems);

// The one question before a split writes over files: 「将写入 12 个文件，其中 3 个已存在，是否覆盖？」,
// or 「将写入 2 个文件，是否继续？」 when none is there yet but stale parts are, then for those
// 「写完后还将删除上次拆分多出的 4 个文件：a_003.txt、a_004.txt、a_005.txt、a_006.txt」.
QString replaceFilesQuestion(qint64 files, qint64 existing, const QStringList &staleParts);
// Stale parts that could not be removed: 「无法删除上次拆分多出的 2 个文件，请手动删除：…」
QString staleLeftText(const QStringList &staleParts);

// Why an export field's value cannot be written: 「出价应为大于 0 的数，最多两位小数，如 1.5」,
// 「名称最多 30 字节（汉字计 2）」 ... nameLimit is the limit of the name the field holds.
QString valueFaultText(ValueFault fault, const ExportProfile &profile, int nameLimit);

// Why an export profile cannot be written, one line per faulty value, after
// 「导出设置有误，请在“选项 › 导出”中修改：」; empty when every value can be written.
QString exportProfileFaultsText(const ExportProfile &profile);

} // namespace tarvique

#pragma once

#include "core/ExportProfile.h"
#include "core/PlatformRules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;
class QWidget;

namespace tarvique {

// The save dialog of the export: every file shown, no suffix added, no overwrite question
// of its own (the export asks its own).
void setUpExportDialog(QFileDialog *dialog);
// The same dialog for a format: txt exactly as above; any other with its filters
// (「CSV 文件 (*.csv)」, 「Excel 工作簿 (*.xlsx)」...) and its extension added to a bare name.
void setExportDialogFormat(QFileDialog *dialog, ExportFormat format);

void showNothingToExport(QWidget *parent);
// The values of the profile that cannot be written, as exportProfileFaultsText words them.
void showExportProfileFaults(QWidget *parent, const QString &faults);
// "F已存在，是否覆盖？" with OK (default) and Cancel (Esc); true for OK.
bool confirmOverwrite(QWidget *parent, const QString &path);
// "将写入 12 个文件，其中 3 个已存在，是否覆盖？" for the files of a split, naming the parts of an
// earlier, longer split it will remove (replaceFilesQuestion), as confirmOverwrite.
bool confirmOverwriteFiles(QWidget *parent, qsizetype files, qsizetype existing,
                           const QStringList &staleParts);
// Parts of an earlier split that the export could not remove once it was written.
void showStaleLeft(QWidget *parent, const QStringList &staleParts);
// Text the system encoding cannot hold (where names it: a line, a keyword): true when
// the user agrees to save as UTF-8 instead.
bool agreeToSaveAsUtf8(QWidget *parent, const QString &where, const QByteArray &encoding);
void showSaveFailure(QWidget *parent, const QString &path, const QString &reason);
// A split export that stopped at a file: "已写入 5 个文件；第 6 个文件 F 保存失败：" and why.
void showSplitSaveFailure(QWidget *parent, int filesWritten, const QString &path, const QString &reason);

// 导出为…: the export fields for one export, starting from the profile; nothing when cancelled.
std::optional<ExportProfile> askExportProfile(QWidget *parent, const ExportProfile &profile,
                                              const QString &mainKeyword, const QString &firstPhrase);

enum class LargeRunChoice { ToList, ToFile, Cancel };
// A run too large for the list: offers to write its phrases straight to a file. A run that
// would pass what the list can hold at all (fitsList false) can only go to a file.
// checkSummary, when given, says how many of the lines break the platform's rules.
LargeRunChoice askAboutLargeRun(QWidget *parent, qint64 lines, qint64 listBytes, bool fitsList,
                                const QString &checkSummary = {});
// A run written to a file whose phrases partly break the platform's rules, as the summary
// says: 跳过这些行 (Yes, the default) or 仍然写入 (No); nothing for 取消 (Cancel, also Esc).
std::optional<ViolationAction> askAboutRunViolations(QWidget *parent, const QString &summary);
// 平台检查… with no platform chosen in the options.
void showNoPlatformChosen(QWidget *parent);
// Every line of the list breaks the rules: nothing would be left to export.
void showEveryLineBreaksRules(QWidget *parent, const QString &platform);

// A run whose line count or text is beyond anything that could be generated.
void showRunTooLarge(QWidget *parent, double approximateLines);
// A streamed run whose file would not fit on its disk.
// 「按每个文件 1 行拆分将生成 41,417,124,750 个文件，超过上限 100,000 个。…」
void showTooManyFiles(QWidget *parent, qint64 split, qint64 files);

void showDiskTooSmall(QWidget *parent, const QString &path, qint64 needed, qint64 available);
// Text that not even UTF-8 can hold (a lone half of a surrogate pair): nothing was written.
void showUnencodableEvenInUtf8(QWidget *parent, const QString &where);

// The import's file dialog: keyword files (TXT, CSV, TSV, XLSX) or any file, one or more;
// an empty list when the user cancelled.
QStringList askImportFiles(QWidget *parent);

// The file dialog for a platform's template: workbooks and CSV files, or any file; empty
// when the user cancelled.
QString askTemplateFile(QWidget *parent);
// A template that cannot head a sheet: its name and why.
void showTemplateFailure(QWidget *parent, const QString &path, const QString &reason);

enum class ImportDestination { Append, Replace, Cancel };
// 「副关键词框已有 %1 行，导入的 %2 个关键词追加到末尾还是替换现有内容？」 with 追加 (Yes, the default), 替换
// (Discard) and 取消 (Cancel, also Esc).
ImportDestination askImportDestination(QWidget *parent, qsizetype lines, qsizetype keywords);

// A file that could not be imported: its name and why.
void showImportFailure(QWidget *parent, const QString &path, const QString &reason);

// 打开项目…: a project file, or nothing when the user cancelled.
QString askProjectToOpen(QWidget *parent);
// 项目另存为…: where to save the project, the name proposed; nothing when cancelled.
QString askProjectSavePath(QWidget *parent, const QString &name);
enum class UnsavedChoice { Save, Discard, Cancel };
// 「项目“客户A”有未保存的更改。」 with 保存 (Save, the default), 不保存 (Discard) and 取消
// (Cancel, also Esc).
UnsavedChoice askSaveProjectChanges(QWidget *parent, const QString &name);
// A project that could not be opened: its name and why.
void showProjectOpenFailure(QWidget *parent, const QString &path, const QString &reason);
// The project the last session had open is gone or unreadable: its name and why, and that
// its boxes and settings are back, to be saved elsewhere.
void showProjectFileLost(QWidget *parent, const QString &path, const QString &reason);

enum class TablePasteChoice { FirstColumn, EveryCell, AsIs, Cancel };
// Pasted cells of a table: 只取第 1 列 (Yes, the default), 所有单元格 (YesToAll), 原样粘贴
// (No) or 取消 (Cancel, also Esc). Names the line of a quote that never closed, if any.
TablePasteChoice askTablePaste(QWidget *parent, qsizetype rows, qsizetype columns,
                               qsizetype strayQuoteLine = 0);

// Closing the window while the list is neither exported nor kept for the next start:
// 「关键词列表尚未导出，确定退出吗？」 with 退出 (Yes) and 取消 (Cancel, the default, also Esc);
// true for 退出.
bool confirmQuitUnexported(QWidget *parent);

} // namespace tarvique

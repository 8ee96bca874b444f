/*
 * Modal prompts for the program: file dialogs for export, import, project and template files,
 * warnings, confirmations, and questions with several answers. Every dialog is built on the stack
 * and run with exec, so each function blocks until the user answers. The file dialogs use Qt's own
 * widgets instead of the native dialog, which lets nameFileTypesInChinese set the type names of
 * folders and drives and size the detail columns. The multi-answer questions relabel standard
 * buttons and turn the pressed button back into an enum value by its standard role. Escape is tied
 * to the cancelling or refusing button in each question.
 */
#include "Prompts.h"

#include "ExportForm.h"
#include "Wording.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarvique {

namespace {

// Qt's file types name folders and drives in English whatever its catalogues say; files
// keep the type the system's MIME database gives in the user's language.
class ChineseFileTypes : public QFileIconProvider
{
public:
    // Roots are tested before directories, because a drive root is also a directory and would
    // otherwise be named 文件夹.
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("驱动器");
        if (info.isDir())
            return QStringLiteral("文件夹");
        return QFileIconProvider::type(info);
    }
};

// Once the dialog has its own widgets (DontUseNativeDialog). Size, type and date fit their
// columns: a narrow one cut 「纯文本文档」 to 「纯…档」.
void nameFileTypesInChinese(QFileDialog &dialog)
{
    // A single static provider serves every dialog; the dialog uses it by pointer, so it must
    // outlive each dialog.
    static ChineseFileTypes types;
    dialog.setIconProvider(&types);
    // treeView is the object name of the detail view inside Qt's widget dialog; when it is not
    // found, the columns keep their usual sizing.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // Column 0, the name, keeps its mode; each column from 1 on is sized to its contents.
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace

void setUpExportDialog(QFileDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("sd"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog asks nothing about existing files; confirmOverwrite and confirmOverwriteFiles do
    // that separately.
    dialog->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    nameFileTypesInChinese(*dialog);
    // With no default suffix, a name typed without an extension is kept exactly as typed.
    dialog->setDefaultSuffix(QString());
    // One filter, named "*.* ", that shows every file, with or without a dot in its name.
    dialog->setNameFilter(QStringLiteral("*.*  (*)"));
}

void setExportDialogFormat(QFileDialog *dialog, ExportFormat format)
{
    // Txt goes back through the plain setup, which also replaces the filters and clears a suffix
    // left by another format.
    if (format == ExportFormat::Txt) {
        setUpExportDialog(dialog);
        return;
    }
    // Other formats get their own filters, and their extension is added to a name typed without
    // one.
    dialog->setNameFilters(fileFiltersOf(format));
    dialog->setDefaultSuffix(extensionOf(format));
}

void showNothingToExport(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("没有可导出数据"), QMessageBox::Ok, parent);
    box.exec();
}

void showExportProfileFaults(QWidget *parent, const QString &faults)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), faults, QMessageBox::Ok,
                    parent);
    box.exec();
}

bool confirmOverwrite(QWidget *parent, const QString &path)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QDir::toNativeSeparators(path) + QStringLiteral("已存在，是否覆盖？  "),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    // OK is the default, so Enter overwrites; Escape or closing the box cancels.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool confirmOverwriteFiles(QWidget *parent, qsizetype files, qsizetype existing,
                           const QStringList &staleParts)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    replaceFilesQuestion(files, existing, staleParts), QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool agreeToSaveAsUtf8(QWidget *parent, const QString &where, const QByteArray &encoding)
{
    // %2 appears twice and both take the encoding name. With encoding GBK, the text names GBK in
    // both places, after the place passed in.
    const QString text = QStringLiteral("%1含有 %2 编码无法表示的字符，按 %2 保存会丢失这些字符。\n"
                                        "改用 UTF-8 编码保存吗？（也可在“选项 › 导出”中选择 GB18030）")
                             .arg(where, QString::fromLatin1(encoding));
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Yes is the default here, so Enter chooses UTF-8; Escape keeps the choice as No.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void showSaveFailure(QWidget *parent, const QString &path, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("无法保存文件 %1\n%2").arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, parent);
    box.exec();
}

void showSplitSaveFailure(QWidget *parent, int filesWritten, const QString &path, const QString &reason)
{
    // filesWritten counts the files finished, so the failed one is the next: with 3 written, the
    // message names file 4.
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("已写入 %1 个文件；第 %2 个文件 %3 保存失败：\n%4")
                        .arg(filesWritten)
                        .arg(filesWritten + 1)
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, parent);
    box.exec();
}

namespace {

// 导出为 holds short fields; wider, it would only spread them apart.
constexpr int kMaxExportAsWidth = 720;

// The width of the screen the window is on, less what its panels take.
int availableWidthFor(const QWidget *window)
{
    // Without a window the primary screen is used, and with no screen at all the width is the cap
    // itself, so the min below gives 720.
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : kMaxExportAsWidth;
}

} // namespace

std::optional<ExportProfile> askExportProfile(QWidget *parent, const ExportProfile &profile,
                                              const QString &mainKeyword, const QString &firstPhrase)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("exportAsDialog"));
    dialog.setWindowTitle(QStringLiteral("导出为"));
    auto *form = new ExportForm(profile, mainKeyword, firstPhrase, &dialog);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // OK follows the form's validity from the start and on every change, so an invalid profile
    // cannot be accepted.
    ok->setEnabled(form->isValid());
    QObject::connect(form, &ExportForm::validityChanged, ok, &QPushButton::setEnabled);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(form);
    layout->addWidget(buttons);
    // The width is capped at 720 or the screen's available width, whichever is smaller.
    dialog.setMaximumWidth(std::min(kMaxExportAsWidth, availableWidthFor(parent)));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The form is read after exec returns; it still exists because the dialog that owns it is
    // alive until this function returns.
    return form->profile();
}

namespace {

QString formattedSize(qint64 bytes)
{
    // SI units with one decimal, so 1,500,000 bytes shows as 1.5 MB with the locale's decimal
    // sign.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// "91,390", or "6.7×10^19" for counts too large to read digit by digit.
QString formattedApproximateCount(double count)
{
    // Below 10^12, the count is shown whole with the locale's grouping, for example 91390 as
    // 91,390.
    if (count < 1e12)
        return QLocale().toString(qint64(count));
    // The exponent is the floor of log10: for 6.7e19, log10 is 19.83, so the exponent is 19 and
    // the mantissa 6.7 is printed with one decimal.
    const int exponent = int(std::floor(std::log10(count)));
    return QStringLiteral("%1×10^%2").arg(count / std::pow(10.0, exponent), 0, 'f', 1).arg(exponent);
}

void showWarning(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

} // namespace

LargeRunChoice askAboutLargeRun(QWidget *parent, qint64 lines, qint64 listBytes, bool fitsList,
                                const QString &checkSummary)
{
    const QLocale locale;
    // fitsList picks the text: when the lines fit the list, the memory needed is named; when they
    // do not, the only way left is writing a file.
    QString text =
        fitsList ? QStringLiteral("这次将生成 %1 行关键词，放进列表约需 %2 内存，"
                                  "程序会变慢，甚至内存不足。\n建议直接写入文本文件。")
                       .arg(locale.toString(lines), formattedSize(listBytes))
                 : QStringLiteral("这次将生成 %1 行关键词，超出列表能容纳的字符数，只能直接写入文本文件。")
                       .arg(locale.toString(lines));
    if (!checkSummary.isEmpty())
        text += u"\n\n" + checkSummary;
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Save | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(QStringLiteral("写入文件"));
    // The list button exists only when the lines fit, so ToList cannot come back otherwise.
    if (fitsList)
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("仍加入列表"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // Writing to a file is the default answer, so Enter picks it.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape and closing the box return Cancel, and so does any button not matched here.
    switch (box.exec()) {
    case QMessageBox::Save:
        return LargeRunChoice::ToFile;
    case QMessageBox::Ok:
        return LargeRunChoice::ToList;
    default:
        return LargeRunChoice::Cancel;
    }
}

std::optional<ViolationAction> askAboutRunViolations(QWidget *parent, const QString &summary)
{
    // The summary comes first; the question about skipping is added after it on its own line.
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    summary + QStringLiteral("\n是否跳过这些行？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("跳过这些行"));
    box.button(QMessageBox::No)->setText(QStringLiteral("仍然写入"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    // Yes skips the breaking lines, No writes them anyway, and anything else returns nothing,
    // which stops the run.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return ViolationAction::Skip;
    case QMessageBox::No:
        return ViolationAction::Export;
    default:
        return std::nullopt;
    }
}

void showNoPlatformChosen(QWidget *parent)
{
    QMessageBox::information(parent, QGuiApplication::applicationDisplayName(),
                             QStringLiteral("尚未选择检查平台。请在“选项 › 平台”中选择。"));
}

void showEveryLineBreaksRules(QWidget *parent, const QString &platform)
{
    // The platform's name is shown in the text, which says no file was written.
    showWarning(
        parent,
        QStringLiteral("列表中每一行都不符合要求（%1），跳过后没有可导出的内容，文件未写入。").arg(platform));
}

void showRunTooLarge(QWidget *parent, double approximateLines)
{
    // The approximate count may be far past 10^12, so it is shown in the short power-of-ten form.
    showWarning(parent, QStringLiteral("组合数量过大：约 %1 行，无法生成。")
                            .arg(formattedApproximateCount(approximateLines)));
}

void showStaleLeft(QWidget *parent, const QStringList &staleParts)
{
    showWarning(parent, staleLeftText(staleParts));
}

void showTooManyFiles(QWidget *parent, qint64 split, qint64 files)
{
    // The three numbers are shown grouped: the lines per file, the files this would make, and the
    // file limit.
    showWarning(parent, QStringLiteral("按每个文件 %1 行拆分将生成 %2 个文件，超过上限 %3 个。请在“选项 › "
                                       "导出”中设置更大的拆分数。")
                            .arg(groupedNumber(split), groupedNumber(files), groupedNumber(kMaxExportFiles)));
}

void showDiskTooSmall(QWidget *parent, const QString &path, qint64 needed, qint64 available)
{
    // Both sizes use the SI form, so the user can compare the file's need with the free space
    // directly.
    showWarning(parent,
                QStringLiteral("文件 %1 约需 %2，而所在磁盘只剩 %3 可用，无法写入。")
                    .arg(QDir::toNativeSeparators(path), formattedSize(needed), formattedSize(available)));
}

void showUnencodableEvenInUtf8(QWidget *parent, const QString &where)
{
    // UTF-8 cannot hold unpaired surrogates, so this text says nothing was written rather than
    // offering another encoding.
    showWarning(
        parent,
        QStringLiteral("%1含有无法编码的字符（不成对的代理项），UTF-8 也无法保存，文件未写入。").arg(where));
}

QStringList askImportFiles(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("导入关键词"));
    dialog.setObjectName(QStringLiteral("importDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // More than one file may be chosen; the list is empty when the dialog is cancelled.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    nameFileTypesInChinese(dialog);
    // The keyword file filter comes first, so it is the one shown when the dialog opens.
    dialog.setNameFilters(
        {QStringLiteral("关键词文件 (*.txt *.csv *.tsv *.xlsx)"), QStringLiteral("所有文件 (*)")});
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString askProjectToOpen(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("打开项目"));
    dialog.setObjectName(QStringLiteral("openProjectDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    nameFileTypesInChinese(dialog);
    dialog.setNameFilters({QStringLiteral("Tarvique 项目 (*.tvq)"), QStringLiteral("所有文件 (*)")});
    // An empty string stands for a cancelled dialog or an empty selection.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString askTemplateFile(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("从模板文件读取表头"));
    dialog.setObjectName(QStringLiteral("templateDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    nameFileTypesInChinese(dialog);
    // Only .xlsx and .csv are offered as templates, with every file as a second choice.
    dialog.setNameFilters({QStringLiteral("平台模板 (*.xlsx *.csv)"), QStringLiteral("所有文件 (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString askProjectSavePath(QWidget *parent, const QString &name)
{
    QFileDialog dialog(parent, QStringLiteral("保存项目"));
    dialog.setObjectName(QStringLiteral("saveProjectDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    nameFileTypesInChinese(dialog);
    dialog.setNameFilter(QStringLiteral("Tarvique 项目 (*.tvq)"));
    dialog.setDefaultSuffix(QStringLiteral("tvq"));
    // The proposed name is preselected with .tvq; the default suffix adds tvq when the user types
    // a name without it.
    dialog.selectFile(name + QStringLiteral(".tvq"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

UnsavedChoice askSaveProjectChanges(QWidget *parent, const QString &name)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("项目“%1”有未保存的更改。").arg(name),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // Save is the default and Escape cancels, so only an explicit 不保存 drops the changes.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    default:
        return UnsavedChoice::Cancel;
    }
}

void showProjectOpenFailure(QWidget *parent, const QString &path, const QString &reason)
{
    showWarning(parent, QStringLiteral("无法打开项目 %1\n%2").arg(QDir::toNativeSeparators(path), reason));
}

void showProjectFileLost(QWidget *parent, const QString &path, const QString &reason)
{
    showWarning(parent, QStringLiteral("上次打开的项目 %1 无法读取：%2\n"
                                       "项目的内容和未保存的更改都已恢复，请用“项目另存为…”保存。")
                            .arg(QDir::toNativeSeparators(path), reason));
}

void showTemplateFailure(QWidget *parent, const QString &path, const QString &reason)
{
    showWarning(parent,
                QStringLiteral("无法使用模板文件 %1\n%2").arg(QDir::toNativeSeparators(path), reason));
}

ImportDestination askImportDestination(QWidget *parent, qsizetype lines, qsizetype keywords)
{
    const QLocale locale;
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("副关键词框已有 %1 行，导入的 %2 个关键词追加到末尾还是替换现有内容？")
                        .arg(locale.toString(lines), locale.toString(keywords)),
                    QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("追加"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("替换"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return ImportDestination::Append;
    case QMessageBox::Discard:
        return ImportDestination::Replace;
    default:
        return ImportDestination::Cancel;
    }
}

void showImportFailure(QWidget *parent, const QString &path, const QString &reason)
{
    showWarning(parent, QStringLiteral("无法导入文件 %1\n%2").arg(QDir::toNativeSeparators(path), reason));
}

TablePasteChoice askTablePaste(QWidget *parent, qsizetype rows, qsizetype columns, qsizetype strayQuoteLine)
{
    const QLocale locale;
    QString text = QStringLiteral("检测到表格数据（%1 行 × %2 列）：")
                       .arg(locale.toString(rows), locale.toString(columns));
    // A positive strayQuoteLine puts a note about that line in front of the question; 0 or less
    // adds nothing.
    if (strayQuoteLine > 0)
        text = QStringLiteral("第 %1 行的引号没有配对，已按普通字符读取。\n").arg(strayQuoteLine) + text;
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("只取第 1 列"));
    box.button(QMessageBox::YesToAll)->setText(QStringLiteral("所有单元格"));
    box.button(QMessageBox::No)->setText(QStringLiteral("原样粘贴"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    // Yes keeps the first column, YesToAll every cell, No pastes the text as it is, and the rest
    // cancels.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TablePasteChoice::FirstColumn;
    case QMessageBox::YesToAll:
        return TablePasteChoice::EveryCell;
    case QMessageBox::No:
        return TablePasteChoice::AsIs;
    default:
        return TablePasteChoice::Cancel;
    }
}

bool confirmQuitUnexported(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("关键词列表尚未导出，确定退出吗？"),
                    QMessageBox::Yes | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("退出"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // Cancel is the default here, unlike the other questions, so pressing Enter does not quit.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

} // namespace tarvique

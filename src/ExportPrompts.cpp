/*
 * Sets up the export's save dialog and shows the export's modal message boxes, each built on the
 * stack and run with exec(), which blocks until the user answers. The yes/no prompts return true
 * only for their default, affirmative button, while Esc maps to the other one.
 */
#include "ExportPrompts.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace tarvique {

void setUpExportDialog(QFileDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("sd"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog's own overwrite question is turned off because confirmOverwrite asks instead.
    dialog->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    // An empty default suffix means no extension is appended to the typed name.
    dialog->setDefaultSuffix(QString());
    // One filter, named "*.* ", that shows every file, with or without a dot in its name.
    dialog->setNameFilter(QStringLiteral("*.*  (*)"));
}

void showNothingToExport(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("没有可导出数据"), QMessageBox::Ok, parent);
    box.exec();
}

bool confirmOverwrite(QWidget *parent, const QString &path)
{
    // Unlike the other boxes, the title here is the fixed "Confirm" rather than the application's
    // display name.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    path + QStringLiteral("已存在，是否覆盖？  "),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool agreeToSaveAsUtf8(QWidget *parent, qsizetype line, const QByteArray &encoding)
{
    const QString text = QStringLiteral("第 %1 行含有 %2 编码无法表示的字符，按 %2 保存会丢失这些字符。\n"
                                        "改用 UTF-8 编码保存吗？")
                             .arg(line + 1)
                             .arg(QString::fromLatin1(encoding));
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void showSaveFailure(QWidget *parent, const QString &path, const QString &reason)
{
    // The path is shown with the platform's separators, with the reason on the next line.
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("无法保存文件 %1\n%2")
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace tarvique

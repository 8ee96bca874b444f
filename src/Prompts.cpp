#include "Prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace tarvique {

void setUpExportDialog(QFileDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("sd"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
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
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    path + QStringLiteral("已存在，是否覆盖？  "),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool agreeToSaveAsUtf8(QWidget *parent, const QString &where, const QByteArray &encoding)
{
    const QString text = QStringLiteral("%1含有 %2 编码无法表示的字符，按 %2 保存会丢失这些字符。\n"
                                        "改用 UTF-8 编码保存吗？")
                             .arg(where, QString::fromLatin1(encoding));
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void showSaveFailure(QWidget *parent, const QString &path, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("无法保存文件 %1\n%2")
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, parent);
    box.exec();
}

LargeRunChoice askAboutLargeRun(QWidget *parent, qint64 lines, qint64 listBytes)
{
    const QLocale locale;
    const QString text = QStringLiteral("这次将生成 %1 行关键词，放进列表约需 %2 内存，"
                                        "程序会变慢，甚至内存不足。\n建议直接写入文本文件。")
                             .arg(locale.toString(lines),
                                  locale.formattedDataSize(listBytes, 1, QLocale::DataSizeSIFormat));
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Save | QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(QStringLiteral("写入文件"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("仍加入列表"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return LargeRunChoice::ToFile;
    case QMessageBox::Ok:
        return LargeRunChoice::ToList;
    default:
        return LargeRunChoice::Cancel;
    }
}

} // namespace tarvique

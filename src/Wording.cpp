#include "Wording.h"

#include <QLocale>

namespace tarvique {

QString importFailureText(const ImportResult &result)
{
    switch (result.reason) {
    case ImportReason::None:
        return {};
    case ImportReason::Missing:
        return QStringLiteral("文件不存在。");
    case ImportReason::Folder:
        return QStringLiteral("这是一个文件夹，不是文件。");
    case ImportReason::NoPermission:
        return QStringLiteral("没有读取此文件的权限。");
    case ImportReason::SystemFailure:
        return result.detail;
    case ImportReason::TextTooLarge:
        return QStringLiteral("文件过大（%1），最多可导入 64 MB，请拆分后导入。")
            .arg(QLocale().formattedDataSize(result.size, 1, QLocale::DataSizeTraditionalFormat));
    case ImportReason::WorkbookTooLarge:
        return QStringLiteral("工作簿过大（解压后超过 200 MB），无法导入。");
    case ImportReason::NotAWorkbook:
        return QStringLiteral("不是有效的 Excel 工作簿（.xlsx）文件。");
    case ImportReason::BinaryData:
        return QStringLiteral("文件含有二进制数据，不是文本文件。");
    case ImportReason::NoKeywords:
        return QStringLiteral("文件中没有可导入的关键词。");
    case ImportReason::Xls:
        return QStringLiteral("不支持 .xls 格式，请在 Excel 中另存为 .xlsx 或 .csv。");
    case ImportReason::UndetectedEncoding:
        return QStringLiteral("无法确定文件的编码。");
    case ImportReason::UnknownEncodingName:
        return QStringLiteral("不认识的编码：%1").arg(result.detail);
    }
    return {};
}

} // namespace tarvique

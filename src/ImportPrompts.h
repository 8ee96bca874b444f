#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace tarvique {

struct ImportResult;

struct ColumnChoice {
    int column = 0;
    bool header = false;
};

// The column to import from a table of several, shown by their first row's cells, with
// 「第一行是表头」; nothing when the user cancelled. Opens on what the reader chose.
std::optional<ColumnChoice> askImportColumn(QWidget *parent, const QString &fileName,
                                            const ImportResult &read);

// 「无法确定文件编码，请选择：」 with a live preview of the first 20 lines in each encoding;
// the encoding chosen, or an empty name when the user cancelled.
QByteArray askImportEncoding(QWidget *parent, const QString &fileName, const QByteArray &sample);

} // namespace tarvique

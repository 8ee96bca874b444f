#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// What a sheet of an .xlsx file holds, unzipped with QuaZip and read with Qt's XML reader.
struct Sheet {
    QList<QStringList> rows; // each row's cells in column order, missing cells empty
    int nonStringCells = 0;  // cells of any type but an inline or shared string
    QList<int> boldRows;     // rows (from 0) whose cells carry a style
};

struct Workbook {
    bool read = false;      // false: not a zip, or a part is missing
    QStringList sheetNames; // in the workbook's order
    QList<Sheet> sheets;
    bool stylesHaveBold = false;
};

Workbook readWorkbook(const QString &path);

} // namespace testsupport

#pragma once

#include <QList>
#include <QString>

#include <variant>

namespace testsupport {

// A cell of a sheet as a test writes it: text (empty for no cell) or a number.
using Cell = std::variant<QString, double>;
using Sheet = QList<QList<Cell>>;

// Writes a real workbook with libxlsxwriter, one sheet per entry: with inline strings (the
// writer's constant-memory mode) or a shared string table. False when that failed.
bool writeWorkbook(const QString &path, const QList<Sheet> &sheets, bool inlineStrings = false);

// What Excel writes for a workbook with a password: an OLE compound file whose directory
// holds the EncryptionInfo and EncryptedPackage streams (their data left out here).
QByteArray encryptedWorkbook();

} // namespace testsupport

#pragma once

#include <QStringList>

#include <functional>

class QIODevice;

namespace tarvique {

enum class WorkbookOutcome { Read, NotAWorkbook, TooLarge };

// Reads the first sheet of an Excel workbook (.xlsx) row by row, each row's cells by their
// column (missing cells empty): shared and inline strings as written, numbers as Excel
// shows them in General format up to 15 digits. The parts' unpacked sizes are checked
// against the limit before anything is inflated.
WorkbookOutcome readFirstSheet(QIODevice *zip, qint64 unpackedLimit,
                               const std::function<void(const QStringList &cells)> &row);

} // namespace tarvique

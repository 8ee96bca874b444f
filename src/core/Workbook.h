#pragma once

#include <QStringList>

#include <functional>

class QIODevice;

namespace tarvique {

// TextTooLarge: the cells together hold more characters than the limit, as a few shared
// strings referenced by many cells can.
enum class WorkbookOutcome { Read, NotAWorkbook, TooLarge, TextTooLarge };

// Reads the first visible sheet of an Excel workbook (.xlsx) row by row, each row's cells by
// their column (missing cells empty): shared and inline strings as written, numbers as
// Excel shows them in General format up to 15 digits. The parts' unpacked sizes are checked
// against the limit before anything is inflated, and the characters of the cells read
// against the same limit as they are read. A cell reference beyond column XFD is damage.
// The sheet is unpacked as its rows are read, so that damage may be found after rows were
// handed over: they are to be dropped then.
WorkbookOutcome readFirstSheet(QIODevice *zip, qint64 unpackedLimit,
                               const std::function<void(const QStringList &cells)> &row);

} // namespace tarvique

#pragma once

#include "core/GroupRun.h"
#include "core/KeywordImport.h"

#include <memory>

namespace tarvique {

// A list of keywords already in the account (排除已有关键词) read from a file, or why not.
struct ExcludeReading {
    std::shared_ptr<ExcludeList> list; // nothing when the file could not be read
    ImportResult failure;              // why, then
};

// The list hashed as the file is read, never held as strings: plain text line by line, a
// table (CSV, TSV) a piece at a time and a workbook's first sheet row by row, each row's
// keyword cell as the import picks it (KeywordColumn). Nothing when the file is none of
// these, gives no line, or cannot be read: the import is to say why.
std::shared_ptr<ExcludeList> streamExcludeList(const QString &path, const ImportOptions &options = {});
// The same, with the import's word on a file it cannot read.
ExcludeReading readExcludeFile(const QString &path);

} // namespace tarvique

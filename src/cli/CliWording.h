#pragma once

#include "core/KeywordImport.h"

#include <QString>

namespace tarvique {

// The command-line tool's words for what the core reports by code, in Chinese or English
// as the locale asks.

// Why a file gave no keywords: 「文件不存在。」 or "the file does not exist."
QString importFailureText(const ImportResult &result, bool chinese);

} // namespace tarvique

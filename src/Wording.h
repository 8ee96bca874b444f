#pragma once

#include "core/KeywordImport.h"

#include <QString>

namespace tarvique {

// The window's words for what the core reports by code: Chinese, as the window speaks.

// Why a file gave no keywords: 「文件不存在。」, 「文件过大（65.0 MB），…」 ...
QString importFailureText(const ImportResult &result);

} // namespace tarvique

#pragma once

#include "core/KeywordImport.h"
#include "core/PlatformCheck.h"
#include "core/PlatformRules.h"

#include <QString>

namespace tarvique {

// The window's words for what the core reports by code: Chinese, as the window speaks.

// Why a file gave no keywords: 「文件不存在。」, 「文件过大（65.0 MB），…」 ...
QString importFailureText(const ImportResult &result);

// Why a phrase breaks the rules: 「超过 40 字节（汉字计 2，当前 46）」 ...
QString problemText(const Problem &problem);
// All of them in one line, joined by 「；」, as the check's table shows them.
QString reasonsText(const Problems &problems);

// 「行号\t关键词\t原因」 and a row per problem, CR LF after each, for pasting into a sheet.
// A problem of the file as a whole comes first, without line and phrase.
QString problemsTsv(const QString &fileProblem, const QList<CheckProblem> &problems);

} // namespace tarvique

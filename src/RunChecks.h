#pragma once

#include "core/ExportProfile.h"
#include "core/PlatformCheck.h"
#include "core/PlatformRules.h"
#include "core/RunWriter.h"

#include <optional>

// The platform checks as the list's runs and exports share them.
namespace tarvique {

// The check's view of an export not written yet: as if to the name the save dialog proposes.
CheckContext checkContextBeforeSaving(const ExportProfile &profile);

// 「将生成 91,390 行，其中 1,204 行超过百度 40 字节的上限。」 and the count it says, counted on a
// thread of its own while the window goes on drawing; nothing when the count takes too long.
std::optional<RunCheckSummary> countRunViolations(const RunPhrases &run, const PlatformRules &rules,
                                                  const CheckContext &context);

// 「已跳过 12 行不符合要求的短语（百度）。」
QString skippedMessage(qint64 skipped, Platform platform);

} // namespace tarvique

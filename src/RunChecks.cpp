#include "RunChecks.h"

#include "OffTheMainThread.h"
#include "core/Export.h"
#include "core/ExportWriter.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QLocale>

namespace tarvique {

namespace {

// Counting a run's rule-breaking phrases takes about 5 ms per 1,000 keywords of ordinary
// length; very long keywords under a tight limit take longer. The run does not wait beyond
// this for its count: it goes on without one.
constexpr std::chrono::seconds kCountBudget{3};

} // namespace

CheckContext checkContextBeforeSaving(const ExportProfile &profile)
{
    return checkContextOf(
        profile, proposedExportName(QLocale::system(), QDate::currentDate(), extensionOf(profile.format)));
}

std::optional<RunCheckSummary> countRunViolations(const RunPhrases &run, const PlatformRules &rules,
                                                  const CheckContext &context)
{
    const QDeadlineTimer deadline(kCountBudget);
    return offTheMainThread([&] { return runCheckSummary(run, rules, context, deadline); });
}

QString skippedMessage(qint64 skipped, Platform platform)
{
    return QStringLiteral("已跳过 %1 行不符合要求的短语（%2）。")
        .arg(QLocale().toString(skipped), platformTitle(platform));
}

} // namespace tarvique

#include "RunChecks.h"

#include "OffTheMainThread.h"
#include "core/Export.h"
#include "core/ExportWriter.h"

#include <QDate>
#include <QLocale>

namespace tarvique {

namespace {

// Counting a run's rule-breaking phrases takes about 5 ms per 1,000 keywords at most: a
// thread of its own for more than this.
constexpr qsizetype kCountAtOnceKeywords = 20'000;

} // namespace

CheckContext checkContextBeforeSaving(const ExportProfile &profile)
{
    return checkContextOf(
        profile, proposedExportName(QLocale::system(), QDate::currentDate(), extensionOf(profile.format)));
}

std::optional<RunCheckSummary> countRunViolations(const RunPhrases &run, const PlatformRules &rules,
                                                  const CheckContext &context)
{
    const auto summary = [&] {
        return runCheckSummary(run.mainKeyword, run.keywords, run.wordsPerPhrase, run.join, run.custom, rules,
                               context);
    };
    return run.keywords.size() > kCountAtOnceKeywords ? offTheMainThread(summary) : summary();
}

QString skippedMessage(qint64 skipped, Platform platform)
{
    return QStringLiteral("已跳过 %1 行不符合要求的短语（%2）。")
        .arg(QLocale().toString(skipped), platformTitle(platform));
}

} // namespace tarvique

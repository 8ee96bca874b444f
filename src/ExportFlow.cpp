#include "ExportFlow.h"

#include "Prompts.h"
#include "RunChecks.h"
#include "RunController.h"
#include "Wording.h"
#include "core/Encodings.h"
#include "core/Export.h"
#include "core/PhraseGenerator.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <algorithm>
#include <limits>

using namespace tarvique;

namespace {

// Lists up to this many lines are checked at once; longer ones in steps, with progress.
constexpr qint64 kCheckAtOnceLines = 200'000;

// "第 3 行" for the line at index 2.
QString lineName(qsizetype line)
{
    return QStringLiteral("第 %1 行").arg(line + 1);
}

// The line of the list the profile's encoding cannot hold, or else the names the profile
// gives the campaign and ad group.
QString unencodableLineOf(const QString &list, const ExportProfile &profile)
{
    const qsizetype line = firstUnencodableLine(exportTextOf(list), codecOf(profile.encoding));
    return line >= 0 ? lineName(line) : QStringLiteral("推广计划或单元的名称");
}

// What the check of the list found, for the check dialog; the problem list is made when
// the user copies it.
CheckFindings findingsOf(const QString &list, const ExportProfile &profile, const ListCheck &check,
                         const PlatformRules &rules, const CheckContext &context)
{
    const QString fileProblem = adgroupProblemText(adgroupProblem(rules, profile, check.lines()));
    const std::vector<qint64> &violating = check.violatingLines();
    return {rules.platform,
            check.lines(),
            check.violations(),
            fileProblem,
            check.listed(),
            [list, violating, rules, context, fileProblem] {
                return problemsTsv(fileProblem, problemsAt(list, violating, rules, context));
            }};
}

} // namespace

ExportFlow::ExportFlow(QWidget *window, QFileDialog *saveDialog, RunController &runs,
                       const QPlainTextEdit *list, const QLineEdit *mainKeyword,
                       const ExportProfile &keptProfile, const CheckOptions &checks)
    : QObject(window),
      m_window(window),
      m_saveDialog(saveDialog),
      m_runs(runs),
      m_list(list),
      m_mainKeyword(mainKeyword),
      m_keptProfile(keptProfile),
      m_checks(checks)
{
}

void ExportFlow::exportList(const ExportProfile &profile)
{
    const QString list = m_list->toPlainText();
    if (hasNothingToExport(list)) {
        showNothingToExport(m_window);
        return;
    }
    if (refusesFaultyValues(profile))
        return;
    if (!m_checks.checks()) {
        exportWhole(list, profile);
        return;
    }
    checkList(list, profile,
              [this, list, profile](const CheckFindings &findings, const std::vector<qint64> &violating) {
                  exportChecked(list, profile, findings, violating);
              });
}

void ExportFlow::exportAs()
{
    if (m_runs.isRunning())
        return;
    QString firstPhrase;
    forEachExportPhrase(m_list->toPlainText(), [&firstPhrase](QStringView phrase, bool first) {
        if (first)
            firstPhrase = phrase.toString();
    });
    const std::optional<ExportProfile> profile =
        askExportProfile(m_window, m_keptProfile, m_mainKeyword->text(), firstPhrase);
    if (profile)
        exportList(*profile);
}

void ExportFlow::checkListOnly()
{
    if (m_runs.isRunning())
        return;
    if (!m_checks.checks()) {
        showNoPlatformChosen(m_window);
        return;
    }
    const QString list = m_list->toPlainText();
    if (hasNothingToExport(list)) {
        emit statusMessage(QStringLiteral("关键词列表是空的，没有可检查的短语。"));
        return;
    }
    checkList(list, m_keptProfile, [this](const CheckFindings &findings, const std::vector<qint64> &) {
        CheckDialog dialog(findings, CheckDialog::Purpose::CheckOnly, m_window);
        dialog.exec();
    });
}

// Checks the phrases of the list as the export writes them: at once for a list of up to
// 200,000 lines, in steps with progress (Esc stops it) for a longer one. Then hands on what
// it found and the lines that break the rules.
void ExportFlow::checkList(const QString &list, const ExportProfile &profile, const CheckedList &then)
{
    const PlatformRules rules = m_checks.current();
    const CheckContext context = checkContextBeforeSaving(profile);
    auto sink = std::make_unique<ListCheckSink>(list, rules, context);
    const ListCheckSink *checking = sink.get();
    const auto report = [list, profile, rules, context, checking, then] {
        const ListCheck &check = checking->check();
        then(findingsOf(list, profile, check, rules, context), check.violatingLines());
    };
    if (exportPhraseCount(list) <= kCheckAtOnceLines) {
        sink->takeNext(kNoCharacterLimit);
        report();
        return;
    }
    SchemeRun *run = m_runs.start(std::move(sink));
    connect(&m_runs, &RunController::completed, run, report);
    sayFailuresOf(run);
}

void ExportFlow::exportChecked(const QString &list, const ExportProfile &profile,
                               const CheckFindings &findings, const std::vector<qint64> &violating)
{
    ViolationAction action = m_checks.onViolation;
    if (findings.foundAnything() && action == ViolationAction::Ask) {
        const std::optional<ViolationAction> chosen = askAboutViolations(m_window, findings);
        if (!chosen)
            return;
        action = *chosen;
    }
    if (violating.empty() || action != ViolationAction::Skip) {
        exportWhole(list, profile);
        return;
    }
    const QString kept = listWithout(list, violating);
    if (hasNothingToExport(kept)) {
        showEveryLineBreaksRules(m_window, platformTitle(findings.platform));
        return;
    }
    exportWhole(kept, profile, skippedMessage(qint64(violating.size()), m_checks.platform));
}

// Asks where, then writes the list; says `afterwards` in the status bar once it is saved.
void ExportFlow::exportWhole(const QString &list, const ExportProfile &profile, const QString &afterwards)
{
    const QString path = askExportPath(profile, exportPhraseCount(list));
    if (!path.isEmpty() && writeList(path, list, profile) && !afterwards.isEmpty())
        emit statusMessage(afterwards);
}

// The save dialog for the profile's format with the date's name proposed, then one question
// before replacing the file, or any of the files of a split; an empty path when the user
// stopped at either.
QString ExportFlow::askExportPath(const ExportProfile &profile, qint64 phraseCount)
{
    const qint64 files = exportFileCount(profile, phraseCount);
    if (files > kMaxExportFiles) {
        showTooManyFiles(m_window, profile.split, files);
        return {};
    }
    setExportDialogFormat(m_saveDialog, profile.format);
    m_saveDialog->selectFile(
        proposedExportName(QLocale::system(), QDate::currentDate(), extensionOf(profile.format)));
    if (m_saveDialog->exec() != QDialog::Accepted || m_saveDialog->selectedFiles().isEmpty())
        return {};
    QString path = m_saveDialog->selectedFiles().constFirst();
    qint64 existing = 0;
    for (qint64 i = 0; i < files; ++i)
        existing += QFileInfo::exists(exportPathAt(path, profile, phraseCount, i));
    const QStringList stale = staleExportParts(path, profile, phraseCount, files);
    if (existing == 0 && stale.isEmpty())
        return path;
    if (profile.split == 0)
        return confirmOverwrite(m_window, path) ? path : QString();
    return confirmOverwriteFiles(m_window, files, existing, stale) ? path : QString();
}

// True once the list is saved; a failure was told.
bool ExportFlow::writeList(const QString &path, const QString &list, const ExportProfile &profile)
{
    bool saved = false;
    writeInAnEncodingThatHolds(profile, [&](const ExportProfile &tried) {
        const ExportResult result = saveListExport(path, list, tried, m_mainKeyword->text());
        saved = result.outcome == SaveResult::Saved;
        if (result.outcome == SaveResult::Failed)
            showExportFailure(result, tried);
        if (!result.staleLeft.isEmpty())
            showStaleLeft(m_window, result.staleLeft);
        return result.outcome == SaveResult::Unencodable ? unencodableLineOf(list, tried) : QString();
    });
    if (saved)
        emit listSaved();
    return saved;
}

// Tries the profile, and where its encoding cannot hold the text, asks to try again in its
// format's UTF-8; false when the user declined or not even UTF-8 holds it (which was said).
bool ExportFlow::writeInAnEncodingThatHolds(ExportProfile profile, const EncodingTry &write)
{
    const QString unencodable = write(profile);
    if (unencodable.isNull())
        return true;
    if (!agreeToSaveAsUtf8(m_window, unencodable, codecOf(profile.encoding)))
        return false;
    profile.encoding = fallbackEncoding(profile.format);
    const QString stillUnencodable = write(profile);
    if (stillUnencodable.isNull())
        return true;
    showUnencodableEvenInUtf8(m_window, stillUnencodable);
    return false;
}

// A value kept in the settings file that no platform takes stops the export until it is mended.
bool ExportFlow::refusesFaultyValues(const ExportProfile &profile)
{
    const QString faults = exportProfileFaultsText(profile);
    if (faults.isEmpty())
        return false;
    showExportProfileFaults(m_window, faults);
    return true;
}

void ExportFlow::streamRun(const RunPhrases &run)
{
    if (refusesFaultyValues(m_keptProfile))
        return;
    const QString path =
        askExportPath(m_keptProfile, combinationCount(run.keywords.size(), run.wordsPerPhrase));
    if (path.isEmpty())
        return;
    const std::optional<ExportProfile> profile = encodingForRun(run, path);
    if (!profile)
        return;
    std::optional<SkipRules> skip;
    if (m_checks.checks()) {
        const SkipRules rules{m_checks.current(), checkContextOf(*profile, path)};
        const std::optional<ViolationAction> action = violationActionFor(run, rules.context);
        if (!action)
            return;
        if (*action == ViolationAction::Skip)
            skip = rules;
    }
    if (fitsOnDisk(path, run, *profile))
        startFileRun(run, *profile, path, skip);
}

// The kept profile, or the same in UTF-8 where the user agreed to that; nothing when the run
// cannot be written.
std::optional<ExportProfile> ExportFlow::encodingForRun(const RunPhrases &run, const QString &path)
{
    std::optional<ExportProfile> holding;
    writeInAnEncodingThatHolds(m_keptProfile, [&](const ExportProfile &tried) {
        const std::optional<UnencodablePart> unencodable = unencodablePart(run, tried, path);
        if (!unencodable) {
            holding = tried;
            return QString();
        }
        return unencodablePartText(*unencodable);
    });
    return holding;
}

// What a run written to a file does with the phrases that break the rules: as set, or as
// the user answers when some do; nothing when the user cancelled.
std::optional<ViolationAction> ExportFlow::violationActionFor(const RunPhrases &run,
                                                              const CheckContext &context)
{
    if (m_checks.onViolation != ViolationAction::Ask)
        return m_checks.onViolation;
    const std::optional<RunCheckSummary> summary = countRunViolations(run, m_checks.current(), context);
    if (summary && summary->violations.count == 0)
        return ViolationAction::Export;
    return askAboutRunViolations(m_window, summary ? runCheckSummaryText(*summary) : QString());
}

// The text of the phrases as an estimate of any format's size: a workbook compresses its
// cells, the names and types of the bulk sheets add to each row.
bool ExportFlow::fitsOnDisk(const QString &path, const RunPhrases &run, const ExportProfile &profile)
{
    const EncodedPhraseGenerator phrases = exportPhrases(run, codecOf(profile.encoding));
    const qint64 needed = phrases.totalLength().value_or(std::numeric_limits<qint64>::max());
    const std::optional<qint64> available = freeBytesIn(QFileInfo(path).absolutePath());
    if (!available || needed < *available)
        return true; // a disk that does not say lets the write itself tell
    showDiskTooSmall(m_window, path, needed, *available);
    return false;
}

void ExportFlow::startFileRun(const RunPhrases &run, const ExportProfile &profile, const QString &path,
                              const std::optional<SkipRules> &skip)
{
    std::unique_ptr<RunWriter> file = makeRunWriter(run, profile, path, skip);
    if (!file->open()) {
        showExportFailure(file->result(), profile);
        return;
    }
    const RunWriter *sink = file.get();
    SchemeRun *started = m_runs.start(std::move(file));
    connect(&m_runs, &RunController::failed, started,
            [this, sink, profile] { showExportFailure(sink->result(), profile); });
    connect(&m_runs, &RunController::completed, started, [this, sink] {
        if (!sink->result().staleLeft.isEmpty())
            showStaleLeft(m_window, sink->result().staleLeft);
    });
    if (!skip)
        return;
    connect(&m_runs, &RunController::completed, started,
            [this, sink] { emit statusMessage(skippedMessage(sink->skipped(), m_checks.platform)); });
}

// The file that failed and why; for a split, how many files were written before it.
void ExportFlow::showExportFailure(const ExportResult &result, const ExportProfile &profile)
{
    if (profile.split > 0)
        showSplitSaveFailure(m_window, result.filesWritten, result.failedPath, saveErrorText(result.error));
    else
        showSaveFailure(m_window, result.failedPath, saveErrorText(result.error));
}

void ExportFlow::sayFailuresOf(QObject *run)
{
    connect(&m_runs, &RunController::failed, run,
            [this](const QString &reason) { emit statusMessage(reason); });
}

#include "ExportFlow.h"

#include "ListText.h"
#include "Prompts.h"
#include "RunChecks.h"
#include "RunController.h"
#include "Wording.h"
#include "core/Encodings.h"
#include "core/Export.h"
#include "core/ListExport.h"
#include "core/NumberedLine.h"
#include "core/PhraseGenerator.h"
#include "core/Settings.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

using namespace tarvique;

namespace {

// Lists of up to this many characters are read at once; longer ones in steps, with progress.
constexpr qint64 kReadAtOnceCharacters = 4'000'000;
// Lists up to this many lines are checked at once; longer ones in steps, with progress.
constexpr qint64 kCheckAtOnceLines = 200'000;
// Text files of up to this many phrases are written at once; longer ones, and every
// workbook (its compression alone takes a while), in the background.
constexpr qint64 kWriteAtOnceLines = 200'000;

// The rows a file holds for its phrases: one per match type.
qint64 rowsOf(qint64 phrases, const ExportProfile &profile)
{
    return phrases * std::max<qint64>(1, profile.match.size());
}

// What was written, then what else there is to say about it.
QString exportedWith(const QString &exported, const QString &afterwards)
{
    return afterwards.isEmpty() ? exported : exported + QStringLiteral("，") + afterwards;
}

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
    const QString fileProblem = namesAdgroups(profile)
                                    ? adgroupProblemText(adgroupProblem(rules, profile, check.lines()))
                                    : QString();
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

ExportFlow::ExportFlow(QWidget *window, QFileDialog *saveDialog, RunController &runs, QPlainTextEdit *list,
                       const QLineEdit *mainKeyword, const ExportProfile &keptProfile,
                       const CheckOptions &checks, SettingsFile &settings)
    : QObject(window),
      m_window(window),
      m_saveDialog(saveDialog),
      m_runs(runs),
      m_list(list),
      m_mainKeyword(mainKeyword),
      m_keptProfile(keptProfile),
      m_checks(checks),
      m_settings(settings)
{
}

void ExportFlow::exportList(const ExportProfile &profile)
{
    withListText([this, profile](const QString &list) { exportListText(list, profile); });
}

// Hands the list's text on: at once for a short list, read in steps for a long one, with
// progress (Esc stops it), so the window keeps drawing.
void ExportFlow::withListText(const std::function<void(const QString &)> &then)
{
    QTextDocument *document = m_list->document();
    if (document->characterCount() <= kReadAtOnceCharacters) {
        then(m_list->toPlainText());
        return;
    }
    auto sink = std::make_unique<ListTextSink>(document);
    ListTextSink *reading = sink.get();
    SchemeRun *run = m_runs.start(std::move(sink));
    connect(&m_runs, &RunController::completed, run, [reading, then] { then(reading->takeText()); });
    sayFailuresOf(run);
}

void ExportFlow::exportListText(const QString &list, const ExportProfile &profile)
{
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
    QString firstLine = m_list->document()->firstBlock().text();
    firstLine.replace(QChar::Nbsp, u' '); // as the plain text has it
    const std::optional<ExportProfile> profile =
        askExportProfile(m_window, m_keptProfile, m_mainKeyword->text(), phraseOf(firstLine).toString());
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
    withListText([this](const QString &list) {
        if (hasNothingToExport(list)) {
            emit statusMessage(QStringLiteral("关键词列表是空的，没有可检查的短语。"));
            return;
        }
        checkList(list, m_keptProfile, [this](const CheckFindings &findings, const std::vector<qint64> &) {
            CheckDialog dialog(findings, CheckDialog::Purpose::CheckOnly, m_window);
            connect(&dialog, &CheckDialog::lineChosen, this, &ExportFlow::showLine);
            dialog.exec();
        });
    });
}

// Checks the phrases of the list as the export writes them: at once for a list of up to
// 200,000 lines, in steps with progress (Esc stops it) for a longer one. Then hands on what
// it found and the lines that break the rules.
void ExportFlow::checkList(const QString &list, const ExportProfile &profile, const CheckedList &then)
{
    const PlatformRules rules = rulesFor(profile);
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
        const std::optional<ViolationAction> chosen =
            askAboutViolations(m_window, findings, [this](qint64 line) { showLine(line); });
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
    exportWhole(kept, profile, skippedMessage(qint64(violating.size()), findings.platform));
}

// Asks where, then writes the list; says what it wrote, and `afterwards`, once it is saved.
void ExportFlow::exportWhole(const QString &list, const ExportProfile &profile, const QString &afterwards)
{
    const qint64 phrases = exportPhraseCount(list);
    const QString path = askExportPath(profile, phrases);
    if (path.isEmpty())
        return;
    const ListWrite write{path, list, phrases, profile, afterwards};
    if (writesWorkbook(profile.format, path) || phrases > kWriteAtOnceLines)
        writeListInBackground(write);
    else
        writeList(write);
}

// The rules of the platform the profile's file is for, or else of the one chosen.
PlatformRules ExportFlow::rulesFor(const ExportProfile &profile) const
{
    return m_checks.rulesFor(checkPlatformFor(profile, m_checks.platform));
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
    QString path = askSavePath(profile);
    if (path.isEmpty())
        return {};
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

// The save dialog for the profile's format, in the folder of the last export, with the
// date's name proposed; the folder chosen is the next one's. Empty when the user cancelled.
QString ExportFlow::askSavePath(const ExportProfile &profile)
{
    setExportDialogFormat(m_saveDialog, profile.format);
    const QString lastFolder = m_settings.lastExportFolder();
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        m_saveDialog->setDirectory(lastFolder);
    m_saveDialog->selectFile(
        proposedExportName(QLocale::system(), QDate::currentDate(), extensionOf(profile.format)));
    if (m_saveDialog->exec() != QDialog::Accepted || m_saveDialog->selectedFiles().isEmpty())
        return {};
    QString path = m_saveDialog->selectedFiles().constFirst();
    m_settings.setLastExportFolder(QFileInfo(path).absolutePath());
    return path;
}

// At once, on the main thread; a failure is told.
void ExportFlow::writeList(const ListWrite &write)
{
    std::optional<ExportResult> saved;
    ListWrite written = write;
    writeInAnEncodingThatHolds(write.profile, [&](const ExportProfile &tried) {
        const ExportResult result = saveListExport(write.path, write.list, tried, m_mainKeyword->text());
        if (result.outcome == SaveResult::Saved)
            saved = result;
        if (result.outcome == SaveResult::Failed)
            showExportFailure(result, tried);
        written.profile = tried;
        return result.outcome == SaveResult::Unencodable ? unencodableLineOf(write.list, tried) : QString();
    });
    if (saved)
        listWritten(written, *saved);
}

// As a run: the progress bar moves, Esc stops it and the file under way goes.
void ExportFlow::writeListInBackground(const ListWrite &write, bool inFallbackEncoding)
{
    auto sink = std::make_unique<ListExport>(write.path, write.list, write.phrases, write.profile,
                                             m_mainKeyword->text());
    const ListExport *writing = sink.get();
    SchemeRun *run = m_runs.start(std::move(sink));
    connect(&m_runs, &RunController::completed, run,
            [this, write, writing] { listWritten(write, writing->result()); });
    connect(&m_runs, &RunController::cancelled, run, [this, write, writing] {
        if (writing->wroteAll())
            listWritten(write, writing->result()); // stopped too late: every file was in place
        else
            emit statusMessage(cancelledExportText(writing->result().filesWritten));
    });
    connect(&m_runs, &RunController::failed, run, [this, write, writing, inFallbackEncoding] {
        if (writing->result().outcome == SaveResult::Unencodable)
            retryInFallbackEncoding(write, inFallbackEncoding);
        else
            showExportFailure(writing->result(), write.profile);
    });
}

// The encoding could not hold the list: in UTF-8 where the user agrees, unless that was it.
void ExportFlow::retryInFallbackEncoding(const ListWrite &write, bool inFallbackEncoding)
{
    const QString unencodable = unencodableLineOf(write.list, write.profile);
    if (inFallbackEncoding) {
        showUnencodableEvenInUtf8(m_window, unencodable);
        return;
    }
    if (!agreeToSaveAsUtf8(m_window, unencodable, codecOf(write.profile.encoding)))
        return;
    ListWrite again = write;
    again.profile.encoding = fallbackEncoding(write.profile.format);
    writeListInBackground(again, true);
}

void ExportFlow::listWritten(const ListWrite &write, const ExportResult &result)
{
    if (!result.staleLeft.isEmpty())
        showStaleLeft(m_window, result.staleLeft);
    emit listSaved();
    const QString first = exportPathAt(write.path, write.profile, write.phrases, 0);
    emit statusMessage(exportedWith(
        exportedText(rowsOf(write.phrases, write.profile), first, result.filesWritten), write.afterwards));
}

// Selects the line (from 1) in the list and brings it into view.
void ExportFlow::showLine(qint64 line)
{
    const QTextBlock block = m_list->document()->findBlockByNumber(int(line - 1));
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_list->setTextCursor(cursor);
    m_list->centerCursor();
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
    const QString path = askExportPath(
        m_keptProfile, schemePhraseCount(run.keywords.size(), run.wordsPerPhrase, run.anyOrder));
    if (path.isEmpty())
        return;
    const std::optional<ExportProfile> profile =
        encodingForRun([&](const ExportProfile &tried) { return unencodablePart(run, tried, path); });
    if (!profile)
        return;
    std::optional<SkipRules> skip;
    if (m_checks.checks()) {
        const SkipRules rules{rulesFor(*profile), checkContextOf(*profile, path)};
        const std::optional<ViolationAction> action = violationActionFor(run, rules.context);
        if (!action)
            return;
        if (*action == ViolationAction::Skip)
            skip = rules;
    }
    if (fitsOnDisk(path, run, *profile))
        startFileRun(makeRunWriter(run, *profile, path, skip), *profile, path, skip.has_value());
}

// A combination run's phrases are judged as they are written, not counted before: the
// question is asked without a count.
void ExportFlow::streamGroupRun(const GroupWriting &groups, const GroupCount &count)
{
    if (refusesFaultyValues(m_keptProfile))
        return;
    const QString path = askExportPath(m_keptProfile, count.phrases);
    if (path.isEmpty())
        return;
    const std::optional<ExportProfile> profile =
        encodingForRun([&](const ExportProfile &tried) { return unencodablePart(groups.run, tried, path); });
    if (!profile)
        return;
    RunWriterOptions options;
    if (m_checks.checks()) {
        std::optional<ViolationAction> action = m_checks.onViolation;
        if (m_checks.onViolation == ViolationAction::Ask)
            action =
                askAboutRunViolations(m_window, QStringLiteral("违反平台规则的短语将在写入时逐行发现。"));
        if (!action)
            return;
        if (*action == ViolationAction::Skip)
            options.checks = RuleChecks{.rules = {rulesFor(*profile), checkContextOf(*profile, path)}};
    }
    // The text of the phrases as an estimate of the file's size, as for a scheme run.
    if (fitsOnDisk(path, count.characters.value_or(std::numeric_limits<qint64>::max())))
        startFileRun(std::make_unique<RunWriter>(path, *profile, groups, options), *profile, path,
                     options.checks.has_value());
}

// The kept profile, or the same in UTF-8 where the user agreed to that; nothing when the run
// cannot be written.
std::optional<ExportProfile> ExportFlow::encodingForRun(const UnencodableIn &unencodable)
{
    std::optional<ExportProfile> holding;
    writeInAnEncodingThatHolds(m_keptProfile, [&](const ExportProfile &tried) {
        const std::optional<UnencodablePart> part = unencodable(tried);
        if (!part) {
            holding = tried;
            return QString();
        }
        return unencodablePartText(*part);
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
    const std::optional<RunCheckSummary> summary = countRunViolations(run, rulesFor(m_keptProfile), context);
    if (summary && summary->violations.count == 0)
        return ViolationAction::Export;
    return askAboutRunViolations(m_window, summary ? runCheckSummaryText(*summary) : QString());
}

// The text of the phrases as an estimate of any format's size: a workbook compresses its
// cells, the names and types of the bulk sheets add to each row.
bool ExportFlow::fitsOnDisk(const QString &path, const RunPhrases &run, const ExportProfile &profile)
{
    const EncodedPhraseGenerator phrases = exportPhrases(run, codecOf(profile.encoding));
    return fitsOnDisk(path, phrases.totalLength().value_or(std::numeric_limits<qint64>::max()));
}

bool ExportFlow::fitsOnDisk(const QString &path, qint64 needed)
{
    const std::optional<qint64> available = freeBytesIn(QFileInfo(path).absolutePath());
    if (!available || needed < *available)
        return true; // a disk that does not say lets the write itself tell
    showDiskTooSmall(m_window, path, needed, *available);
    return false;
}

void ExportFlow::startFileRun(std::unique_ptr<RunWriter> file, const ExportProfile &profile,
                              const QString &path, bool skips)
{
    if (!file->open()) {
        showExportFailure(file->result(), profile);
        return;
    }
    const RunWriter *sink = file.get();
    SchemeRun *started = m_runs.start(std::move(file));
    tellOutcomeOf(started, sink, profile, path, skips);
}

// What the run wrote, with the phrases it left out; or that it stopped, or why it failed.
void ExportFlow::tellOutcomeOf(SchemeRun *started, const RunWriter *sink, const ExportProfile &profile,
                               const QString &path, bool skips)
{
    connect(&m_runs, &RunController::failed, started,
            [this, sink, profile] { showExportFailure(sink->result(), profile); });
    connect(&m_runs, &RunController::completed, started, [this, sink] {
        if (!sink->result().staleLeft.isEmpty())
            showStaleLeft(m_window, sink->result().staleLeft);
    });
    connect(&m_runs, &RunController::cancelled, started,
            [this, sink] { emit statusMessage(cancelledExportText(sink->result().filesWritten)); });
    connect(&m_runs, &RunController::completed, started, [this, sink, profile, path, skips] {
        const qint64 phrases = sink->produced() - sink->skipped();
        const QString exported =
            exportedText(rowsOf(phrases, profile), exportPathAt(path, profile, sink->total(), 0),
                         sink->result().filesWritten);
        const QString left = skips ? skippedMessage(sink->skipped(), rulesFor(profile).platform) : QString();
        emit statusMessage(exportedWith(exported, left));
    });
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

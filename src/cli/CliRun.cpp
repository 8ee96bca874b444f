/*
 * Turns a parsed command line into a tarvique-cli run and returns its exit code. runCommandLine
 * settles project faults, usage errors, help and version; runCli reads a bulk template when one is
 * given and chooses a scheme run (CliRun::run) or a combination run (CliRun::runGroups). Both runs
 * follow the same order. They refuse an output that is one of the inputs, then read, count, refuse
 * a split into too many files or text the encoding cannot hold, and with a platform report ad
 * group and rule problems. After that a RunWriter streams the phrases in chunks, with progress
 * shown and termination requests checked. Each refusal is told on the message stream; the `if (int
 * refused = ...)` chains rely on ExitSuccess being zero.
 */
#include "cli/CliRun.h"

#include "cli/CliWording.h"

#include "core/BulkTemplate.h"
#include "core/Checked.h"
#include "core/ExcludeReader.h"
#include "core/Export.h"
#include "core/KeywordImport.h"
#include "core/PhraseGenerator.h"
#include "core/QuitOnTerminate.h"
#include "core/RunWriter.h"
#include "core/Tidy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace tarvique {

namespace {

// One mebibyte: the size of each piece asked of the writer or generator, and the interval between
// checks for a termination request.
constexpr qint64 kChunkBytes = 1 << 20;
// Phrases left out that are listed one by one; the rest are counted.
constexpr int kSkipsListed = 20;
// Progress lines are written at most every 500 ms, except the last one.
constexpr qint64 kProgressEveryMs = 500;

using OnViolation = CliOptions::OnViolation;

// The code sets of all Unicode: what they cannot hold is no character at all.
bool holdsEveryCharacter(const QByteArray &codec)
{
    // Both encode every Unicode scalar value, so a failure under them can only be an unpaired
    // surrogate. The comparison ignores case, so "utf-8" also counts.
    return codec.compare("UTF-8", Qt::CaseInsensitive) == 0
           || codec.compare("GB18030", Qt::CaseInsensitive) == 0;
}

// 「tarvique-cli: message」 on the message stream.
void tell(CliStreams &streams, QString message, const QStringList &arguments)
{
    // Each arg call fills the lowest-numbered %n still left, so with {"a.txt", "denied"} "%1: %2"
    // becomes "a.txt: denied" in order.
    for (const QString &argument : arguments)
        message = message.arg(argument);
    // Messages are always UTF-8 whatever the output's encoding, with the program name as prefix.
    streams.messages.write(("tarvique-cli: " + message + u'\n').toUtf8());
}

// The message, and the exit code to return.
int failWith(CliStreams &streams, int code, const QString &message, const QStringList &arguments = {})
{
    tell(streams, message, arguments);
    return code;
}

// Bytes on the output, every one taken, or the exit code of the failure, told with the
// system's reason.
int writeOutput(QByteArrayView bytes, bool chinese, CliStreams &streams)
{
    // The bytes are already UTF-8. writeEncoded reports whether all were taken, and error()
    // supplies the system's reason for the message.
    TextWriter writer(streams.output, "UTF-8");
    if (writer.writeEncoded(bytes))
        return ExitSuccess;
    return failWith(streams, ExitIoFailure,
                    pick(chinese, u"无法写入标准输出：%1", u"cannot write to standard output: %1"),
                    {saveErrorText(writer.error(), chinese)});
}

// One object per run. It keeps a reference to the options, so they must outlive it (in runCli the
// copy holding the template is a local that lives until the run returns).
class CliRun
{
public:
    CliRun(const CliOptions &options, bool chinese, CliStreams &streams);

    int run();
    // A combination run: --group.
    int runGroups();

private:
    int fail(int code, QStringView zh, QStringView en, const QStringList &arguments = {});
    int failUncountable();
    int refuseTooManyFiles(qint64 total);
    void warn(QStringView zh, QStringView en, const QStringList &arguments = {});
    QString fileName(const QString &file) const;
    std::optional<QStringList> readKeywordsOf(const QString &file, bool tidy, int *exitCode);
    std::optional<GroupRun> readGroups(int *exitCode);
    int refuseOutputOver(const QString &file);
    int printGroupCount(const GroupCount &count);
    bool toStandardOutput() const { return m_options.output.isEmpty() || m_options.output == u"-"; }
    std::optional<std::pair<dev_t, ino_t>> fileOf(const QString &path) const;
    int refuseOutputOverInput();
    std::optional<QStringList> readKeywords(int *exitCode);
    std::optional<qint64> phraseCount(qsizetype keywords) const;
    int printCount(const QStringList &keywords, qint64 total);
    int refuseUnencodable(const QStringList &keywords);
    int refuseUnencodablePart(const std::optional<UnencodablePart> &part);
    QList<RunPhrases> runsOf(const QStringList &keywords) const;
    std::unique_ptr<RunWriter> writerOf(const QStringList &keywords);
    std::optional<RuleChecks> ruleChecks();
    int write(const QStringList &keywords, qint64 total);
    int writeWith(RunWriter &writer, qint64 total);
    int sayWhatWasRemoved(const ExportResult &result);
    int failedWriting(const ExportResult &result);
    bool forEachPhrase(const QStringList &keywords, const std::function<bool(qint64, QStringView)> &take);
    void reportViolation(qint64 place, QStringView phrase, const Problems &problems);
    void sayWhatWasSkipped(qint64 skipped);
    bool reportAdgroupProblem(qint64 total);
    int violationsFound(const QStringList &keywords, bool adgroupBroken);
    void showProgress(qint64 written, qint64 total, bool last = false);

    const CliOptions &m_options;
    const bool m_chinese;
    CliStreams &m_streams;
    // Derived once from the profile's encoding; used to choose the unencodable-text message and
    // named in it.
    const QByteArray m_codec;
    // A copy of the options' rules, so the --max-length and --max-words overrides do not touch the
    // options.
    PlatformRules m_rules;
    CheckContext m_checkContext;
    // Engaged only when a platform is set; its presence switches on every rule check, violation
    // report and ad group check.
    std::optional<PhraseChecker> m_checker;
    // Must be set before writerOf or forEachPhrase is called, since both pick the group path when
    // it is present.
    std::optional<GroupWriting> m_groups; // a combination run's, instead of the scheme runs
    QElapsedTimer m_sinceProgress;
    // Set by forEachPhrase when it stops for a termination request; violationsFound reads it to
    // return ExitInterrupted.
    bool m_interrupted = false;
};

CliRun::CliRun(const CliOptions &options, bool chinese, CliStreams &streams)
    : m_options(options),
      m_chinese(chinese),
      m_streams(streams),
      m_codec(codecOf(options.profile.encoding)),
      m_rules(options.rules)
{
    // value_or keeps the platform's limit when the option is unset. If only --max-length 30 is
    // given, maxLength becomes 30 and maxWords stays the platform's.
    m_rules.maxLength = options.maxLength.value_or(m_rules.maxLength);
    m_rules.maxWords = options.maxWords.value_or(m_rules.maxWords);
    // Checked as written: a workbook holds any character.
    m_checkContext = checkContextOf(options.profile, options.output);
    // Without a platform there is no checker, so ruleChecks, reportAdgroupProblem and the Fail
    // pass all do nothing.
    if (options.platform != Platform::None)
        m_checker.emplace(m_rules, m_checkContext);
}

int CliRun::fail(int code, QStringView zh, QStringView en, const QStringList &arguments)
{
    return failWith(m_streams, code, pick(m_chinese, zh, en), arguments);
}

void CliRun::warn(QStringView zh, QStringView en, const QStringList &arguments)
{
    tell(m_streams, pick(m_chinese, zh, en), arguments);
}

QString CliRun::fileName(const QString &file) const
{
    // Messages show "-" as standard input in the user's language rather than as a dash.
    return file == u"-" ? pick(m_chinese, u"标准输入", u"standard input") : file;
}

// The keywords as the window's import reads them; a file without any makes no phrase.
std::optional<QStringList> CliRun::readKeywords(int *exitCode)
{
    // Project keywords are used only when no -k file is named; --tidy applies to them just as to a
    // file.
    if (m_options.keywordFile.isEmpty() && m_options.projectKeywords)
        return m_options.tidy ? tidyKeywords(*m_options.projectKeywords) : *m_options.projectKeywords;
    return readKeywordsOf(m_options.keywordFile, m_options.tidy, exitCode);
}

// A file of keywords ("-": standard input), as -k reads it.
std::optional<QStringList> CliRun::readKeywordsOf(const QString &file, bool tidy, int *exitCode)
{
    // The same column, encoding and format settings apply to a file and to standard input.
    const ImportOptions options{
        .column = m_options.column, .encoding = m_options.inputEncoding, .format = m_options.inputFormat};
    // Standard input has no name to tell its format from, so an unset --format is passed as
    // KeywordFormat::Unnamed.
    const ImportResult read =
        file == u"-" ? readKeywordDevice(&m_streams.input,
                                         m_options.inputFormat.value_or(KeywordFormat::Unnamed), options)
                     : readKeywordFile(file, options);
    // Three outcomes: keywords (after a stray-quote warning), an empty list, or a failure.
    // Unreadable and permission failures exit as I/O failures, and every other error falls through
    // to a data error after the switch.
    switch (read.error) {
    case ImportError::None:
        if (read.strayQuoteLine > 0)
            warn(u"%1 第 %2 行的引号没有配对，已按普通字符读取。",
                 u"%1, line %2: a quote is never closed; it was read as a plain character.",
                 {fileName(file), QString::number(read.strayQuoteLine)});
        return tidy ? tidyKeywords(read.keywords) : read.keywords;
    // An empty file is not a failure: the run goes on with no keywords.
    case ImportError::Empty:
        return QStringList();
    case ImportError::Unreadable:
    case ImportError::PermissionDenied:
        *exitCode = fail(ExitIoFailure, u"无法读取 %1：%2", u"cannot read %1: %2",
                         {fileName(file), importFailureText(read, m_chinese)});
        return std::nullopt;
    case ImportError::TooLarge:
    case ImportError::Damaged:
    case ImportError::UnsupportedXls:
    case ImportError::Encrypted:
    case ImportError::UnknownEncoding:
    case ImportError::NoSuchColumn:
        // These are faults in the content, reported below with ExitDataError.
        break;
    }
    *exitCode = fail(ExitDataError, u"无法读取 %1 中的关键词：%2", u"cannot read the keywords of %1: %2",
                     {fileName(file), importFailureText(read, m_chinese)});
    return std::nullopt;
}

// The phrases of all runs together; nothing when they are beyond counting.
std::optional<qint64> CliRun::phraseCount(qsizetype keywords) const
{
    // Checked carries overflow through the sum; schemePhraseCount gives the qint64 maximum when a
    // scheme's count is beyond counting.
    Checked count = 0;
    for (int k : m_options.schemes) {
        const qint64 perRun = schemePhraseCount(keywords, k, m_options.anyOrder);
        if (perRun == std::numeric_limits<qint64>::max())
            return std::nullopt;
        // The total is, for each scheme, its phrase count times the number of main keywords. With
        // 2 main keywords and two schemes of 3 phrases each, 3×2 + 3×2 = 12.
        count = count + Checked(perRun) * qint64(m_options.mainKeywords.size());
    }
    // value() is empty when the sum overflowed, which run turns into failUncountable.
    return count.value();
}

// The count on a line of its own; with a platform, the phrases breaking its rules on a
// second one.
int CliRun::printCount(const QStringList &keywords, qint64 total)
{
    // The first line is always the total phrase count.
    QByteArray lines = QByteArray::number(total) + '\n';
    if (m_options.platform != Platform::None) {
        Checked violations = 0;
        for (const QString &main : m_options.mainKeywords) {
            for (int k : m_options.schemes) {
                // Counted per main keyword and scheme, matching the runs that would be written.
                const std::optional<ViolationCount> counted =
                    countViolations({main, keywords, k, m_options.join, m_options.custom, m_options.anyOrder},
                                    m_rules, m_checkContext);
                // A count that could not be made marks the sum as overflowed, so one missing count
                // makes the whole total unprintable.
                violations = violations + (counted ? Checked(counted->count) : Checked::overflow());
            }
        }
        if (!violations.fits())
            return fail(ExitDataError, u"组合数量过大：无法计数。", u"too many combinations to count.");
        lines += QByteArray::number(*violations.value()) + '\n';
    }
    return writeOutput(lines, m_chinese, m_streams);
}

// Phrases left out for breaking the rules take the keywords the encoding cannot hold with
// them; what every phrase or row holds must fit.
int CliRun::refuseUnencodable(const QStringList &keywords)
{
    // With Skip the phrases carrying an unencodable keyword may be left out, so only the main
    // keyword and separator are checked then. Otherwise the keywords go in too.
    const bool skipsKeywords = m_checker && m_options.onViolation == OnViolation::Skip;
    for (const QString &main : m_options.mainKeywords) {
        const RunPhrases run{main, skipsKeywords ? QStringList() : keywords, 1, m_options.join,
                             m_options.custom};
        // Built with one word per phrase for each main keyword; the first unencodable part found
        // stops the loop with its exit code.
        if (int refused = refuseUnencodablePart(unencodablePart(run, m_options.profile, m_options.output)))
            return refused;
    }
    return ExitSuccess;
}

int CliRun::refuseUnencodablePart(const std::optional<UnencodablePart> &part)
{
    if (!part)
        return ExitSuccess;
    // Under UTF-8 or GB18030 nothing but a broken surrogate can fail, so another encoding would
    // not help. Otherwise the message suggests one of those two.
    if (holdsEveryCharacter(m_codec))
        return fail(ExitDataError, u"%1含有无法编码的字符（不成对的 UTF-16 代理项）",
                    u"%1 holds a character no encoding can represent (an unpaired UTF-16 surrogate)",
                    {unencodablePartText(*part, m_chinese)});
    return fail(ExitDataError,
                u"%1含有 %2 无法表示的字符；请改用 -e utf-8 或 -e gb18030（要用 Excel 打开的文件用 -e "
                u"utf-8-bom）",
                u"%1 holds a character %2 cannot represent; use -e utf-8 or -e gb18030 (-e utf-8-bom "
                u"for a file meant for Excel)",
                {unencodablePartText(*part, m_chinese), QString::fromLatin1(m_codec)});
}

// The file behind a path, or behind the input for "-": its device and inode.
std::optional<std::pair<dev_t, ino_t>> CliRun::fileOf(const QString &path) const
{
    struct stat status {
    };
    // Standard input can be compared only when it is a QFile with a handle. Otherwise fstat is
    // skipped, nothing is returned and no refusal follows.
    const auto *input = qobject_cast<const QFile *>(&m_streams.input);
    const int found = path == u"-" ? (input ? ::fstat(input->handle(), &status) : -1)
                                   : ::stat(QFile::encodeName(path).constData(), &status);
    // Device and inode identify the file however the path is spelled. stat follows symbolic links,
    // so a link to the input is caught too.
    return found == 0 ? std::optional(std::pair(status.st_dev, status.st_ino)) : std::nullopt;
}

// Writing the keyword list's own file would replace the keywords with phrases.
int CliRun::refuseOutputOverInput()
{
    return refuseOutputOver(m_options.keywordFile);
}

int CliRun::refuseOutputOver(const QString &file)
{
    // Standard output cannot be an input file, and an empty name means there is no such input.
    if (toStandardOutput() || file.isEmpty())
        return ExitSuccess;
    const auto output = fileOf(m_options.output);
    // An output that does not exist yet, or an input that cannot be examined, gives no match, so
    // the run goes on.
    if (!output || output != fileOf(file))
        return ExitSuccess;
    // The keyword file gets its own wording; group and exclude files are named in the second
    // message.
    if (file == m_options.keywordFile)
        return fail(ExitUsageError, u"输出文件 %1 就是副关键词文件，请换一个输出文件",
                    u"the output %1 is the keyword file; give another output file", {m_options.output});
    return fail(ExitUsageError, u"输出文件 %1 就是输入文件 %2，请换一个输出文件",
                u"the output %1 is the input file %2; give another output file", {m_options.output, file});
}

int CliRun::failUncountable()
{
    return fail(ExitDataError, u"组合数量过大：无法计数，无法生成。",
                u"too many combinations to count; nothing generated.");
}

// A split into more files than a directory should be given is refused before anything is written.
int CliRun::refuseTooManyFiles(qint64 total)
{
    // exportFileCount gives how many files the --split profile makes for this many phrases.
    const qint64 files = exportFileCount(m_options.profile, total);
    if (files <= kMaxExportFiles)
        return ExitSuccess;
    // The count is grouped in English style, so 250000 appears as "250,000".
    return fail(ExitUsageError, u"--split %1 将生成 %2 个文件，超过上限 100,000 个；请用更大的 --split",
                u"--split %1 would make %2 files, more than the limit of 100,000; give a larger --split",
                {QString::number(m_options.profile.split), QLocale(QLocale::English).toString(files)});
}

int CliRun::run()
{
    // Checked before reading, since reading standard input would consume it and the output file
    // could not be refused afterwards.
    int exitCode = refuseOutputOverInput();
    if (exitCode != ExitSuccess)
        return exitCode;
    const std::optional<QStringList> keywords = readKeywords(&exitCode);
    if (!keywords)
        return exitCode;
    const std::optional<qint64> total = phraseCount(keywords->size());
    if (!total)
        return failUncountable();
    // Counting stops here: no file checks and no writing.
    if (m_options.countOnly)
        return printCount(*keywords, *total);
    if (int refused = refuseTooManyFiles(*total))
        return refused;
    if (int refused = refuseUnencodable(*keywords))
        return refused;
    // The ad group problem is reported in every mode with a platform. Only Fail turns it into a
    // refusal, through violationsFound.
    const bool adgroupBroken = reportAdgroupProblem(*total);
    // In Fail mode every phrase is generated twice: once to check, then again to write if none
    // broke the rules.
    if (m_checker && m_options.onViolation == OnViolation::Fail
        && (exitCode = violationsFound(*keywords, adgroupBroken)))
        return exitCode;
    return write(*keywords, *total);
}

// The groups' files as -k reads them, the exclude list hashed once.
std::optional<GroupRun> CliRun::readGroups(int *exitCode)
{
    GroupRun run{.groups = {},
                 .patterns = m_options.patterns,
                 .join = m_options.join,
                 .custom = m_options.custom,
                 .filters = m_options.filters};
    for (const CliOptions::GroupFile &group : m_options.groupFiles) {
        const std::optional<QStringList> words = readKeywordsOf(group.file, m_options.tidy, exitCode);
        if (!words)
            return std::nullopt;
        // A group is optional when its name appears among optionalGroups.
        run.groups.append({group.name, *words, m_options.optionalGroups.contains(group.name)});
    }
    // The groups and patterns are validated before any exclude list is read.
    if (const GroupCheck check = checkGroupRun(run); !check.ok()) {
        *exitCode = failWith(m_streams, ExitUsageError, groupFaultText(check, m_chinese));
        return std::nullopt;
    }
    if (m_options.excludeFile.isEmpty())
        return run;
    const ImportOptions options{
        .column = m_options.column, .encoding = m_options.inputEncoding, .format = m_options.inputFormat};
    // A named file is streamed into a hashed list first. A null result falls back to the keyword
    // import below, either for its error message or for the lines.
    if (m_options.excludeFile != u"-"
        && (run.filters.exclude = streamExcludeList(m_options.excludeFile, options)))
        return run;
    // Standard input, or a file the import is to say what is wrong with.
    const std::optional<QStringList> lines = readKeywordsOf(m_options.excludeFile, false, exitCode);
    if (!lines)
        return std::nullopt;
    auto exclude = std::make_shared<ExcludeList>();
    for (const QString &line : *lines)
        exclude->addLine(line);
    run.filters.exclude = std::move(exclude);
    return run;
}

// The count on a line of its own; with filters, what the run makes at most, which is said.
int CliRun::printGroupCount(const GroupCount &count)
{
    // An inexact count is an upper bound from filters; saying so is skipped under -q, but the
    // number is printed either way.
    if (!count.exact && !m_options.quiet)
        tell(m_streams, mostLinesText(count.phrases, m_chinese), {});
    return writeOutput(QByteArray(QByteArray::number(count.phrases) + '\n'), m_chinese, m_streams);
}

int CliRun::runGroups()
{
    int exitCode = ExitSuccess;
    // Every group file and the exclude file are compared with the output before any of them is
    // read.
    for (const CliOptions::GroupFile &group : m_options.groupFiles) {
        if ((exitCode = refuseOutputOver(group.file)))
            return exitCode;
    }
    if ((exitCode = refuseOutputOver(m_options.excludeFile)))
        return exitCode;
    const std::optional<GroupRun> run = readGroups(&exitCode);
    if (!run)
        return exitCode;
    const std::optional<GroupCount> count = countGroupPhrases(*run);
    if (!count)
        return failUncountable();
    if (m_options.countOnly)
        return printGroupCount(*count);
    if (int refused = refuseTooManyFiles(count->phrases))
        return refused;
    if (int refused = refuseUnencodablePart(unencodablePart(*run, m_options.profile, m_options.output)))
        return refused;
    // The index of the group named by --adgroup-by, or -1 when none is named.
    const auto named = std::find_if(run->groups.begin(), run->groups.end(), [&](const WordGroup &group) {
        return group.name == m_options.adgroupBy;
    });
    // Set before the Fail pass and before writerOf, which both read it to take the group path.
    m_groups = GroupWriting{*run, m_options.adgroupBy.isEmpty() ? -1 : int(named - run->groups.begin())};
    const bool adgroupBroken = reportAdgroupProblem(count->phrases);
    if (m_checker && m_options.onViolation == OnViolation::Fail
        && (exitCode = violationsFound({}, adgroupBroken)))
        return exitCode;
    // The keyword list is empty, since the group path ignores it; the writer knows its own total.
    const std::unique_ptr<RunWriter> writer = writerOf({});
    return writeWith(*writer, writer->total());
}

QList<RunPhrases> CliRun::runsOf(const QStringList &keywords) const
{
    // Main keyword outer, scheme inner: mains A and B with schemes 1 and 2 give A1, A2, B1, B2,
    // the order the phrases are written in.
    QList<RunPhrases> runs;
    for (const QString &main : m_options.mainKeywords) {
        for (int k : m_options.schemes)
            runs.append({main, keywords, k, m_options.join, m_options.custom, m_options.anyOrder});
    }
    return runs;
}

std::unique_ptr<RunWriter> CliRun::writerOf(const QStringList &keywords)
{
    // Rule checks are built here, so each writer judges phrases as it writes them.
    const RunWriterOptions options{.checks = ruleChecks(), .numbered = m_options.numbered};
    // Four cases: group or scheme runs, each to the output stream or to the -o path.
    if (m_groups && toStandardOutput())
        return std::make_unique<RunWriter>(m_streams.output, m_options.profile, *m_groups, options);
    if (m_groups)
        return std::make_unique<RunWriter>(m_options.output, m_options.profile, *m_groups, options);
    if (toStandardOutput())
        return std::make_unique<RunWriter>(m_streams.output, m_options.profile, runsOf(keywords), options);
    return std::make_unique<RunWriter>(m_options.output, m_options.profile, runsOf(keywords), options);
}

// With a platform, every phrase is judged as it is written; those breaking the rules are
// reported unless they were before anything was written. Those left out are listed up to
// 20, then counted (skipSummary); -q leaves them unsaid.
std::optional<RuleChecks> CliRun::ruleChecks()
{
    // Without a platform the writer checks nothing.
    if (!m_checker)
        return std::nullopt;
    const bool skip = m_options.onViolation == OnViolation::Skip;
    // Phrases are left out only in Skip mode; in Report mode they are written and reported.
    RuleChecks checks{.rules = {m_rules, m_checkContext}, .leaveOut = skip};
    // In Fail mode no report callback is set, since violationsFound already checked everything
    // before writing.
    if (m_options.onViolation == OnViolation::Report)
        checks.report = [this](qint64 place, QStringView phrase, const Problems &problems) {
            reportViolation(place, phrase, problems);
        };
    // The counter lives in the mutable lambda, so only the first 20 left-out phrases are listed.
    // Under -q no callback is set at all.
    if (skip && !m_options.quiet)
        checks.report = [this, listed = 0](qint64 place, QStringView phrase,
                                           const Problems &problems) mutable {
            if (listed++ < kSkipsListed)
                reportViolation(place, phrase, problems);
        };
    return checks;
}

// 「已跳过 25 条不符合百度要求的短语（上面列出前 20 条）。」
void CliRun::sayWhatWasSkipped(qint64 skipped)
{
    // The summary is written only in Skip mode, without -q, and when something was left out.
    if (m_options.onViolation != OnViolation::Skip || m_options.quiet || skipped == 0)
        return;
    QString line =
        pick(m_chinese, u"已跳过 %1 条不符合%2要求的短语", u"%1 phrases breaking the rules of %2 left out")
            .arg(QLocale(QLocale::English).toString(skipped), platformTitle(m_options.platform));
    // With 25 skipped the note about the first 20 is added; with 12, all are listed and the note
    // is left off.
    if (skipped > kSkipsListed)
        line += pick(m_chinese, u"（上面列出前 %1 条）", u" (the first %1 listed above)").arg(kSkipsListed);
    // The full stop differs by language, full-width in Chinese, so it is added here rather than in
    // the shared text.
    m_streams.messages.write(("tarvique-cli: " + line + pick(m_chinese, u"。\n", u".\n")).toUtf8());
}

// Every run in turn, in pieces, until all is written, a write fails or termination is
// requested; a file is replaced only once it is whole.
int CliRun::write(const QStringList &keywords, qint64 total)
{
    const std::unique_ptr<RunWriter> writer = writerOf(keywords);
    return writeWith(*writer, total);
}

int CliRun::writeWith(RunWriter &writer, qint64 total)
{
    // A request to terminate is heard at every file of a split at least: with small parts, a
    // chunk's worth of phrases would be thousands of files.
    const qint64 chunk =
        m_options.profile.split > 0 ? std::min(kChunkBytes, m_options.profile.split) : kChunkBytes;
    m_sinceProgress.start();
    // A failed open skips the loop and ends in failedWriting.
    bool written = writer.open();
    while (written && writer.produced() < writer.total()) {
        written = writer.takeNext(chunk).has_value();
        // Termination is checked only after a good chunk. The same takeBack as on failure runs
        // before ExitInterrupted.
        if (written && terminateRequested()) {
            writer.takeBack(kNoCharacterLimit);
            return ExitInterrupted;
        }
        // Throttled inside showProgress; the final call passes last to force the line and its
        // newline.
        showProgress(writer.produced(), total);
    }
    // finish is reached only when every chunk was written; its success lets the progress, skip
    // summary and leftover-part messages follow.
    if (written && writer.finish()) {
        showProgress(total, total, true);
        sayWhatWasSkipped(writer.skipped());
        return sayWhatWasRemoved(writer.result());
    }
    writer.takeBack(kNoCharacterLimit);
    return failedWriting(writer.result());
}

// The parts of an earlier, longer split: removed, which is said, or left, which fails the run
// since they would be read as parts of this one.
int CliRun::sayWhatWasRemoved(const ExportResult &result)
{
    // Removed parts of an earlier split are only told. Parts left behind fail the run.
    if (!result.removedParts.isEmpty())
        tell(m_streams, removedPartsText(result.removedParts, m_chinese), {});
    if (result.staleLeft.isEmpty())
        return ExitSuccess;
    return failWith(m_streams, ExitIoFailure, staleLeftText(result.staleLeft, m_chinese));
}

int CliRun::failedWriting(const ExportResult &result)
{
    // A cell too long is the data's fault, so it exits with ExitDataError rather than an I/O
    // failure.
    if (result.error.reason == SaveError::CellTooLong)
        return fail(ExitDataError, u"%1", u"%1", {saveErrorText(result.error, m_chinese)});
    if (toStandardOutput())
        return fail(ExitIoFailure, u"无法写入标准输出：%1", u"cannot write to standard output: %1",
                    {saveErrorText(result.error, m_chinese)});
    // failedPath names the split part that failed when there is one; otherwise the -o name is
    // used.
    return fail(ExitIoFailure, u"无法保存文件 %1：%2", u"cannot save %1: %2",
                {result.failedPath.isEmpty() ? m_options.output : result.failedPath,
                 saveErrorText(result.error, m_chinese)});
}

// Every phrase of every run in turn, with its place among them (from 1); stops when take
// says so or on a request to terminate.
bool CliRun::forEachPhrase(const QStringList &keywords, const std::function<bool(qint64, QStringView)> &take)
{
    // Unnumbered, newline-separated phrases, so each chunk can be cut back into single phrases.
    const PhraseGenerator::Style style{.numbered = false,
                                       .separator = QStringLiteral("\n"),
                                       .join = m_options.join,
                                       .custom = m_options.custom,
                                       .anyOrder = m_options.anyOrder};
    QString chunk;
    qint64 place = 0;
    if (m_groups) {
        GroupPhrases phrases(m_groups->run);
        while (!phrases.atEnd()) {
            // Back now and then though filters keep nothing, to hear a request to terminate.
            const std::optional<QStringView> phrase = phrases.next(phrases.produced() + kChunkBytes);
            // Places count only phrases produced, starting at 1.
            if (phrase && !take(++place, *phrase))
                return false;
            m_interrupted = terminateRequested();
            if (m_interrupted)
                return false;
        }
        return true;
    }
    for (const RunPhrases &run : runsOf(keywords)) {
        PhraseGenerator phrases(run.mainKeyword, keywords, run.wordsPerPhrase, 1, style);
        while (!phrases.atEnd()) {
            chunk.resize(0);
            // At most about one chunk of text per call; the generator continues where it stopped.
            phrases.appendTo(chunk, phrases.total(), kChunkBytes);
            // Empty pieces between separators are skipped, so a trailing newline adds no phrase.
            for (QStringView phrase : QStringView(chunk).tokenize(u'\n', Qt::SkipEmptyParts)) {
                if (!take(++place, phrase))
                    return false;
            }
            // Checked after each chunk; the flag tells violationsFound why the pass stopped.
            m_interrupted = terminateRequested();
            if (m_interrupted)
                return false;
        }
    }
    return true;
}

// 行号\t关键词\t原因 on the message stream.
void CliRun::reportViolation(qint64 place, QStringView phrase, const Problems &problems)
{
    // Three tab-separated columns: place, phrase and reasons.
    const QString line =
        QString::number(place) + u'\t' + phrase + u'\t' + reasonsText(problems, m_chinese) + u'\n';
    m_streams.messages.write(line.toUtf8());
}

// More rows than one ad group of the platform holds, reported as the check's first line with
// neither line nor phrase.
bool CliRun::reportAdgroupProblem(qint64 total)
{
    if (!m_checker)
        return false;
    // The check uses the total rows the run writes.
    const std::optional<AdgroupProblem> problem = adgroupProblem(m_rules, m_options.profile, total);
    if (problem)
        m_streams.messages.write((u"\t\t" + adgroupProblemText(*problem, m_chinese) + u'\n').toUtf8());
    return problem.has_value();
}

// Before anything is written: every phrase checked and the offending ones reported.
int CliRun::violationsFound(const QStringList &keywords, bool adgroupBroken)
{
    qint64 violations = 0;
    // take always returns true, so the pass covers every phrase and reports all violations unless
    // terminated.
    forEachPhrase(keywords, [&](qint64 place, QStringView phrase) {
        if (!m_checker->keeps(phrase)) {
            ++violations;
            reportViolation(place, phrase, m_checker->problemsOf(phrase));
        }
        return true;
    });
    if (m_interrupted)
        return ExitInterrupted;
    // With no bad phrase, an ad group problem alone still fails the check.
    if (violations == 0 && adgroupBroken)
        return fail(ExitCheckFailed, u"输出不符合%1的要求，没有写入任何内容。",
                    u"the output breaks the rules of %1; nothing was written.",
                    {platformTitle(m_options.platform)});
    if (violations == 0)
        return ExitSuccess;
    return fail(ExitCheckFailed, u"%1 条短语不符合%2的要求，没有写入任何内容。",
                u"%1 phrases break the rules of %2; nothing was written.",
                {QString::number(violations), platformTitle(m_options.platform)});
}

// 「已生成 1,234,567 / 91,390,000 行」, for a person watching a terminal, at most twice a second.
void CliRun::showProgress(qint64 written, qint64 total, bool last)
{
    // Shown only on a terminal and without -q; between updates, calls within 500 ms do nothing.
    if (!m_streams.messagesOnTerminal || m_options.quiet
        || (!last && m_sinceProgress.elapsed() < kProgressEveryMs))
        return;
    m_sinceProgress.restart();
    const QLocale numbers(QLocale::English);
    // The carriage return sends each update back over the previous one; only the last line ends
    // with a newline.
    const QString line = pick(m_chinese, u"\r已生成 %1 / %2 行", u"\r%1 / %2 lines written")
                             .arg(numbers.toString(written), numbers.toString(total));
    m_streams.messages.write((line + (last ? QStringLiteral("\n") : QString())).toUtf8());
}

// Generates the runs the options ask for and writes them; returns the exit code. A file
// named with -o is replaced only once everything was written.
int runCli(const CliOptions &options, bool chinese, CliStreams &streams)
{
    // Without a template the options are used as given, for either a combination run or a scheme
    // run.
    if (options.templateFile.isEmpty() && !options.groupFiles.isEmpty())
        return CliRun(options, chinese, streams).runGroups();
    if (options.templateFile.isEmpty())
        return CliRun(options, chinese, streams).run();
    const BulkTemplate bulkTemplate = readBulkTemplate(options.templateFile);
    if (!bulkTemplate.ok()) {
        // Read and permission failures are I/O failures; any other template fault is a data error.
        const bool unreadable = bulkTemplate.reading.error == ImportError::Unreadable
                                || bulkTemplate.reading.error == ImportError::PermissionDenied;
        return failWith(streams, unreadable ? ExitIoFailure : ExitDataError,
                        pick(chinese, u"无法使用模板文件 %1：%2", u"cannot use the template %1: %2"),
                        {options.templateFile, templateFaultText(bulkTemplate, chinese)});
    }
    CliOptions withTemplate = options;
    // The template's header replaces the default header of the sheet for the profile's platform,
    // in a copy of the options.
    withTemplate.profile.templates[size_t(options.profile.platform)] = bulkTemplate.header;
    CliRun run(withTemplate, chinese, streams);
    // The run keeps a reference to withTemplate, which lives until this return.
    return options.groupFiles.isEmpty() ? run.run() : run.runGroups();
}

} // namespace

int runCommandLine(const QStringList &arguments, bool chinese, CliStreams &streams)
{
    const ParsedCommandLine parsed = parseCommandLine(arguments, chinese);
    // A project that could not be read is reported before any usage error, without the
    // program-name prefix.
    if (parsed.project.fault != ProjectFault::None) {
        streams.messages.write(pick(chinese, u"无法打开项目 %1：%2\n", u"cannot open the project %1: %2\n")
                                   .arg(parsed.projectPath, projectFaultText(parsed.project, chinese))
                                   .toUtf8());
        return ExitIoFailure;
    }
    // A usage error points to --help and exits with ExitUsageError before anything runs.
    if (!parsed.usageError.isEmpty()) {
        const QString message = pick(chinese, u"用法错误：%1\n请用 tarvique-cli --help 查看用法。\n",
                                     u"usage error: %1\nSee tarvique-cli --help.\n")
                                    .arg(parsed.usageError);
        streams.messages.write(message.toUtf8());
        return ExitUsageError;
    }
    switch (parsed.request) {
    case ParsedCommandLine::Help:
        // Help and version go to the output stream, so a failed write gives an I/O exit code.
        return writeOutput(helpText(chinese).toUtf8(), chinese, streams);
    case ParsedCommandLine::Version:
        return writeOutput(("tarvique-cli " + QCoreApplication::applicationVersion() + u'\n').toUtf8(),
                           chinese, streams);
    case ParsedCommandLine::Run:
        break;
    }
    return runCli(parsed.options, chinese, streams);
}

} // namespace tarvique

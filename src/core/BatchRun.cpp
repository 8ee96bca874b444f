/*
 * Carries out one command-line batch. It reads the keywords, counts the phrases for every main
 * keyword and scheme, then either prints that count or writes the phrases. Batch::run takes its
 * steps in a fixed order: read, count, refuse text the encoding cannot hold, run a whole checking
 * pass first when violations must fail the run, then write. Plain text with no checking goes
 * through the byte-level generator; every other output goes through table rows. The members
 * m_position, m_violations, m_interrupted and m_sinceProgress are shared by the generation loops,
 * the rule check and the progress line. runCommandLine sends a parsed command line to the help
 * text, the version or a batch.
 */
#include "core/BatchRun.h"

#include "core/Checked.h"
#include "core/Export.h"
#include "core/ExportSink.h"
#include "core/ExportWriter.h"
#include "core/KeywordImport.h"
#include "core/LineList.h"
#include "core/PhraseGenerator.h"
#include "core/QuitOnTerminate.h"
#include "core/Tidy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>

#include <functional>

namespace tarvique {

namespace {

// The limit passed to each appendTo. Generation hands control back once per chunk, so the output
// is written, termination is checked and progress is shown chunk by chunk.
constexpr qint64 kChunkBytes = 1 << 20;
// Caps the progress line at two updates a second; a final update is always shown.
constexpr qint64 kProgressEveryMs = 500;

using OnViolation = BatchOptions::OnViolation;

// Lives for a single run. It keeps references to the options and streams, which must outlive it;
// runBatch builds it as a temporary.
class Batch
{
public:
    Batch(const BatchOptions &options, bool chinese, BatchStreams &streams);

    int run();

private:
    int fail(int code, QStringView zh, QStringView en, const QStringList &arguments = {});
    QString keywordFileName() const;
    bool toStandardOutput() const { return m_options.output.isEmpty() || m_options.output == u"-"; }
    std::optional<QStringList> readKeywords(int *exitCode);
    std::optional<qint64> phraseCount(qsizetype keywords) const;
    int printCount(const QStringList &keywords, qint64 total);
    int refuseUnencodable(const QStringList &keywords);
    bool writesPlainText() const;
    int writeText(const QStringList &keywords, qint64 total);
    bool writeTextRuns(const QStringList &keywords, qint64 total, const std::function<bool(QByteArrayView)> &write);
    int writeTable(const QStringList &keywords, qint64 total);
    int writeTableTo(QIODevice &out, const QStringList &keywords, qint64 total);
    int writeTableToFiles(const QStringList &keywords, qint64 total);
    bool forEachPhrase(const QStringList &keywords, const std::function<void(const QString &, qint64)> &startRun,
                       const std::function<bool(QStringView)> &take);
    bool keepsRules(QStringView phrase, bool report);
    int violationsFound(const QStringList &keywords);
    void showProgress(qint64 written, qint64 total, bool last = false);

    const BatchOptions &m_options;
    const bool m_chinese;
    BatchStreams &m_streams;
    // The output code set, taken from the profile's encoding. The text path encodes with it; for a
    // workbook, phrases are checked against UTF-8 instead.
    const QByteArray m_codec;
    PlatformRules m_rules;
    CheckContext m_checkContext;
    // Present only when a platform is chosen. Whether it is set decides if phrases are checked at
    // all, and it rules out the plain-text path.
    std::optional<PhraseChecker> m_checker;
    // Counts from 1 and is reset at the start of each pass, so the checking pass and the writing
    // pass number the same phrase alike.
    qint64 m_position = 0; // of the phrase in hand, in the output as generated
    qint64 m_violations = 0;
    QElapsedTimer m_sinceProgress;
    // Set by the generation loops when termination is requested; it turns any result into
    // ExitInterrupted.
    bool m_interrupted = false;
};

Batch::Batch(const BatchOptions &options, bool chinese, BatchStreams &streams)
    : m_options(options),
      m_chinese(chinese),
      m_streams(streams),
      m_codec(codecOf(options.profile.encoding)),
      m_rules(PlatformRules::defaults(options.platform))
{
    // A -length or -words limit from the command line replaces the platform default only when it
    // was given.
    m_rules.maxLength = options.maxLength.value_or(m_rules.maxLength);
    m_rules.maxWords = options.maxWords.value_or(m_rules.maxWords);
    // Checked as written: a workbook holds any character.
    m_checkContext.encoding = writesWorkbook(options.profile.format, options.output) ? QByteArray("UTF-8") : m_codec;
    // Tells the check whether the output carries match types, true when any --match was given.
    m_checkContext.matchTypes = !options.profile.match.isEmpty();
    if (options.platform != Platform::None)
        m_checker.emplace(m_rules, m_checkContext);
}

// The arguments fill %1, %2 and so on in order through successive arg calls. The exit code is
// returned so that callers can write return fail(...).
int Batch::fail(int code, QStringView zh, QStringView en, const QStringList &arguments)
{
    QString message = pick(m_chinese, zh, en);
    for (const QString &argument : arguments)
        message = message.arg(argument);
    m_streams.messages.write(("tarvique-cli: " + message + u'\n').toUtf8());
    return code;
}

QString Batch::keywordFileName() const
{
    return m_options.keywordFile == u"-" ? pick(m_chinese, u"标准输入", u"standard input") : m_options.keywordFile;
}

// The keywords as the window's import reads them; a file without any makes no phrase.
std::optional<QStringList> Batch::readKeywords(int *exitCode)
{
    // Standard input is always read as plain text, whatever it holds; a named file goes through
    // readKeywordFile.
    const ImportOptions options{.column = m_options.column};
    const ImportResult read = m_options.keywordFile == u"-"
                                  ? readKeywordDevice(&m_streams.input, KeywordFormat::Text, options)
                                  : readKeywordFile(m_options.keywordFile, options);
    switch (read.error) {
    case ImportError::None:
        return m_options.tidy ? tidyKeywords(read.keywords) : read.keywords;
    // A file with no keywords is not an error. The run goes on with no keywords, makes no phrases
    // and can still succeed.
    case ImportError::Empty:
        return QStringList();
    // Failures to read the file itself exit as input or output failures; every other import error
    // falls through to a data error.
    case ImportError::Unreadable:
    case ImportError::PermissionDenied:
        *exitCode = fail(ExitIoFailure, u"无法读取 %1：%2", u"cannot read %1: %2", {keywordFileName(), read.message});
        return std::nullopt;
    case ImportError::TooLarge:
    case ImportError::Damaged:
    case ImportError::UnsupportedXls:
    case ImportError::UnknownEncoding:
        break;
    }
    *exitCode = fail(ExitDataError, u"无法读取 %1 中的关键词：%2", u"cannot read the keywords of %1: %2",
                     {keywordFileName(), read.message});
    return std::nullopt;
}

// The phrases of all runs together; nothing when they are beyond counting.
std::optional<qint64> Batch::phraseCount(qsizetype keywords) const
{
    // Total = the sum over schemes of phrases per run × the number of main keywords. For 3 main
    // keywords and schemes [1,2] this is 3 × (count for k=1 + count for k=2). combinationCount
    // marks a count beyond counting with the qint64 maximum, and Checked arithmetic makes any
    // overflow of the sum come back as no value.
    Checked count = 0;
    for (int k : m_options.schemes) {
        const qint64 perRun = combinationCount(keywords, k);
        if (perRun == std::numeric_limits<qint64>::max())
            return std::nullopt;
        count = count + Checked(perRun) * qint64(m_options.mainKeywords.size());
    }
    return count.value();
}

// The count on a line of its own; with a platform, the phrases breaking its rules on a
// second one (exact, or at most that many in the smart joins).
int Batch::printCount(const QStringList &keywords, qint64 total)
{
    QByteArray lines = QByteArray::number(total) + '\n';
    if (m_options.platform != Platform::None) {
        Checked violations = 0;
        for (const QString &main : m_options.mainKeywords) {
            for (int k : m_options.schemes) {
                const std::optional<ViolationCount> counted = countViolations(
                    main, keywords, k, m_options.join, m_options.custom, m_rules, m_checkContext);
                // A run whose violations cannot be counted poisons the whole sum, so the second
                // line fails rather than being printed short.
                violations = violations + (counted ? Checked(counted->count) : Checked::overflow());
            }
        }
        if (!violations.fits())
            return fail(ExitDataError, u"组合数量过大：无法计数。", u"too many combinations to count.");
        lines += QByteArray::number(*violations.value()) + '\n';
    }
    m_streams.output.write(lines);
    return ExitSuccess;
}

// For each main keyword, builds a run with one keyword per phrase, whatever -w asks. The first
// main keyword that holds a character the encoding cannot represent stops the batch with the part
// named and a suggested encoding.
int Batch::refuseUnencodable(const QStringList &keywords)
{
    for (const QString &main : m_options.mainKeywords) {
        const RunPhrases run{main, keywords, 1, m_options.join, m_options.custom};
        const QString part = unencodablePart(run, m_options.profile, m_options.output);
        if (!part.isNull())
            return fail(ExitDataError, u"%1含有 %2 无法表示的字符；请改用 -e utf-8 或 -e gb18030",
                        u"%1 holds a character %2 cannot represent; use -e utf-8 or -e gb18030",
                        {part, QString::fromLatin1(m_codec)});
    }
    return ExitSuccess;
}

int Batch::run()
{
    int exitCode = ExitSuccess;
    // readKeywords sets exitCode only when it returns nothing.
    const std::optional<QStringList> keywords = readKeywords(&exitCode);
    if (!keywords)
        return exitCode;
    const std::optional<qint64> total = phraseCount(keywords->size());
    if (!total)
        return fail(ExitDataError, u"组合数量过大：无法计数，无法生成。", u"too many combinations to count; nothing generated.");
    if (m_options.countOnly)
        return printCount(*keywords, *total);
    // This test and the assignment on the next line rely on ExitSuccess being zero, the 0 the help
    // gives for success.
    if (int refused = refuseUnencodable(*keywords))
        return refused;
    // In fail mode, every phrase is checked before anything is opened or written, so a failing run
    // leaves no output at all.
    if (m_checker && m_options.onViolation == OnViolation::Fail && (exitCode = violationsFound(*keywords)))
        return exitCode;
    return writesPlainText() ? writeText(*keywords, *total) : writeTable(*keywords, *total);
}

// One phrase a line, unchecked, in a code set whose keywords are encoded once each: the
// engine's own speed.
bool Batch::writesPlainText() const
{
    // The fast path needs plain text, no match types, no --split, no checker, and an encoding
    // whose keywords can be encoded once each and then joined as bytes.
    const ExportProfile &profile = m_options.profile;
    return profile.format == ExportFormat::Txt && profile.match.isEmpty() && profile.split == 0 && !m_checker
           && encodesPieceByPiece(profile.encoding);
}

int Batch::writeText(const QStringList &keywords, qint64 total)
{
    // Standard output cannot be replaced as a whole: what was written before a failure or an
    // interruption stays written.
    if (toStandardOutput()) {
        QIODevice &out = m_streams.output;
        const bool written = writeTextRuns(keywords, total, [&out](QByteArrayView bytes) {
            return out.write(bytes.data(), bytes.size()) == bytes.size();
        });
        if (m_interrupted)
            return ExitInterrupted;
        return written ? ExitSuccess
                       : fail(ExitIoFailure, u"无法写入标准输出：%1", u"cannot write to standard output: %1", {out.errorString()});
    }
    // The file is written aside. commit puts it in place and discard drops it, so any earlier file
    // at that path survives a failure or an interruption.
    ReplacingTextFile file(m_options.output, m_codec);
    if (!file.open())
        return fail(ExitIoFailure, u"无法保存文件 %1：%2", u"cannot save %1: %2", {m_options.output, file.failure().error});
    const bool written = writeTextRuns(keywords, total, [&file](QByteArrayView bytes) { return file.writeEncoded(bytes); });
    if (m_interrupted) {
        file.discard();
        return ExitInterrupted;
    }
    // A write that failed leaves its reason in file.failure(), so both ways give one SaveResult to
    // test.
    const SaveResult result = written ? file.commit() : file.failure();
    if (result.outcome != SaveResult::Saved) {
        file.discard();
        return fail(ExitIoFailure, u"无法保存文件 %1：%2", u"cannot save %1: %2", {m_options.output, result.error});
    }
    return ExitSuccess;
}

// Every run in turn, each phrase followed by the line end as the window's export writes
// them; stops at a failed write or a request to terminate.
bool Batch::writeTextRuns(const QStringList &keywords, qint64 total, const std::function<bool(QByteArrayView)> &write)
{
    // Each keyword is encoded once, and the generator then joins bytes rather than text.
    QStringEncoder encoder = encoderFor(m_codec);
    QList<QByteArray> encodedKeywords;
    encodedKeywords.reserve(keywords.size());
    for (const QString &keyword : keywords)
        encodedKeywords.append(encoder.encode(keyword));
    const QByteArray lineEnd = encoder.encode(m_options.profile.eol == LineEnd::CrLf ? u"\r\n" : u"\n");
    const EncodedPhraseGenerator::Style style{.numbered = m_options.numbered,
                                              .separator = lineEnd,
                                              .join = m_options.join,
                                              .custom = encoder.encode(m_options.custom)};
    // The byte order mark, if the encoding has one, goes out before any phrase.
    if (!write(byteOrderMarkOf(m_options.profile.encoding)))
        return false;
    m_sinceProgress.start();
    qint64 written = 0;
    QByteArray chunk;
    for (const QString &main : m_options.mainKeywords) {
        // The smart joins need the classes of the text's parts. These are worked out from the
        // unencoded main keyword and keywords, and only for those joins.
        const PartClasses classes = isSmart(m_options.join) ? PartClasses::of(main, keywords) : PartClasses{};
        for (int k : m_options.schemes) {
            // The first number of a run is written + 1, so --numbered continues across runs: after
            // a first run of 6 phrases, the next one starts at 7.
            EncodedPhraseGenerator phrases(encoder.encode(main), encodedKeywords, k, written + 1, style, classes);
            while (!phrases.atEnd()) {
                chunk.resize(0);
                // appendTo returns how many phrases it added to this chunk, which feeds both the
                // numbering and the progress line.
                written += phrases.appendTo(chunk, phrases.total(), kChunkBytes);
                if (!write(chunk))
                    return false;
                // The terminate check comes after each chunk is written. Returning false then
                // makes writeText discard the file and exit as interrupted.
                m_interrupted = terminateRequested();
                if (m_interrupted)
                    return false;
                showProgress(written, total);
            }
            // Ends the last phrase of each non-empty run with a line end. An empty run writes
            // nothing.
            if (phrases.total() > 0 && !write(lineEnd))
                return false;
        }
    }
    showProgress(written, total, true);
    return true;
}

// Every phrase of every run in turn as the export writes it, without its number; stops
// when take says so or on a request to terminate.
bool Batch::forEachPhrase(const QStringList &keywords, const std::function<void(const QString &, qint64)> &startRun,
                          const std::function<bool(QStringView)> &take)
{
    // Phrases are joined by "\n" only so they can be split apart again below; the numbering and
    // line ends of the output belong to the writers.
    const PhraseGenerator::Style style{
        .numbered = false, .separator = QStringLiteral("\n"), .join = m_options.join, .custom = m_options.custom};
    QString chunk;
    m_position = 0;
    for (const QString &main : m_options.mainKeywords) {
        for (int k : m_options.schemes) {
            PhraseGenerator phrases(main, keywords, k, 1, style);
            // Gives the table or the writer the main keyword and the size of the run before any of
            // its phrases arrive.
            startRun(main, phrases.total());
            while (!phrases.atEnd()) {
                chunk.resize(0);
                phrases.appendTo(chunk, phrases.total(), kChunkBytes);
                for (QStringView phrase : QStringView(chunk).tokenize(u'\n', Qt::SkipEmptyParts)) {
                    ++m_position;
                    if (!take(phrase))
                        return false;
                }
                m_interrupted = terminateRequested();
                if (m_interrupted)
                    return false;
            }
        }
    }
    return true;
}

// Whether the phrase is to be written; one that breaks the rules is reported as
// 行号\t关键词\t原因 on the message stream.
bool Batch::keepsRules(QStringView phrase, bool report)
{
    // With no platform, every phrase is kept. Each breaking phrase is counted in m_violations
    // whether or not it is reported.
    if (!m_checker || m_checker->keeps(phrase))
        return true;
    ++m_violations;
    if (report) {
        const QString line = QString::number(m_position) + u'\t' + phrase + u'\t' + m_checker->reasonsOf(phrase) + u'\n';
        m_streams.messages.write(line.toUtf8());
    }
    // Only skip mode drops a breaking phrase; the other modes still write it. In fail mode no
    // breaking phrase reaches a writing pass, since violationsFound has already stopped the run.
    return m_options.onViolation != OnViolation::Skip;
}

// Before anything is written: every phrase checked and the offending ones reported.
int Batch::violationsFound(const QStringList &keywords)
{
    // The result of forEachPhrase is not used here: take always returns true, so only an
    // interruption ends the pass early, and it is tested next.
    forEachPhrase(keywords, [](const QString &, qint64) {}, [this](QStringView phrase) {
        keepsRules(phrase, true);
        return true;
    });
    if (m_interrupted)
        return ExitInterrupted;
    if (m_violations == 0)
        return ExitSuccess;
    return fail(ExitCheckFailed, u"%1 条短语不符合%2的要求，没有写入任何内容。",
                u"%1 phrases break the rules of %2; nothing was written.",
                {QString::number(m_violations), platformTitle(m_options.platform)});
}

int Batch::writeTable(const QStringList &keywords, qint64 total)
{
    m_sinceProgress.start();
    // m_position is the phrase count that forEachPhrase leaves behind, and it drives the progress
    // line in both cases.
    const int exitCode = toStandardOutput() ? writeTableTo(m_streams.output, keywords, total)
                                            : writeTableToFiles(keywords, total);
    if (exitCode == ExitSuccess)
        showProgress(m_position, total, true);
    // An interruption wins over whatever exit code the writer reported.
    return m_interrupted ? ExitInterrupted : exitCode;
}

int Batch::writeTableTo(QIODevice &out, const QStringList &keywords, qint64 total)
{
    const ExportProfile &profile = m_options.profile;
    DelimitedText text(out, profile.format, profile.encoding, profile.eol);
    // A table for the first main keyword with no rows, used only for the header rows. The startRun
    // callback replaces it for each run.
    KeywordTable table(profile, m_options.mainKeywords.constFirst(), 0);
    bool written = text.begin(table.headerRows());
    // In fail mode the checking pass has already reported every breaking phrase, so the writing
    // pass stays quiet to avoid reporting them twice.
    const bool reportViolations = m_options.onViolation != OnViolation::Fail;
    forEachPhrase(
        keywords, [&](const QString &main, qint64 count) { table = KeywordTable(profile, main, count); },
        [&](QStringView phrase) {
            if (keepsRules(phrase, reportViolations))
                table.rowsOf(phrase, [&](const TableRow &row) { written = written && text.row(row); });
            showProgress(m_position, total);
            return written;
        });
    if (m_interrupted)
        return ExitInterrupted;
    // end() can fail even when every row was written, and it reports through the same message.
    if (written && text.end())
        return ExitSuccess;
    return fail(ExitIoFailure, u"无法写入标准输出：%1", u"cannot write to standard output: %1", {text.errorString()});
}

// Through the export's writer: a workbook or text, split into files when asked; each file
// replaced only once it is whole.
int Batch::writeTableToFiles(const QStringList &keywords, qint64 total)
{
    ExportWriter writer(m_options.output, m_options.profile, m_options.mainKeywords.constFirst(), total);
    const bool reportViolations = m_options.onViolation != OnViolation::Fail;
    // Short-circuit: if begin fails, no phrase is generated; if the pass stops, finish is not
    // called.
    const bool written = writer.begin()
                         && forEachPhrase(
                             keywords, [&](const QString &main, qint64 count) { writer.startRun(main, count); },
                             [&](QStringView phrase) {
                                 showProgress(m_position, total);
                                 // A phrase that is not kept counts as done and is skipped; for
                                 // any other phrase, the result of writePhrase decides whether to
                                 // go on.
                                 return !keepsRules(phrase, reportViolations) || writer.writePhrase(phrase);
                             })
                         && writer.finish();
    if (written)
        return ExitSuccess;
    // Discards on every failure, an interruption included, so that no part file is left
    // half-written.
    writer.discard();
    if (m_interrupted)
        return ExitInterrupted;
    const ExportResult &result = writer.result();
    // failedPath names the split part whose write failed; when it is empty, the output path itself
    // is named.
    return fail(ExitIoFailure, u"无法保存文件 %1：%2", u"cannot save %1: %2",
                {result.failedPath.isEmpty() ? m_options.output : result.failedPath, result.error});
}

// 「已生成 1,234,567 / 91,390,000 行」, for a person watching a terminal, at most twice a second.
void Batch::showProgress(qint64 written, qint64 total, bool last)
{
    // Shown only on a terminal and without -q, and rate-limited unless last. The "\r" rewrites the
    // same line, and the last update adds the line end.
    if (!m_streams.messagesOnTerminal || m_options.quiet || (!last && m_sinceProgress.elapsed() < kProgressEveryMs))
        return;
    m_sinceProgress.restart();
    // English grouping such as 1,234 is used in both languages.
    const QLocale numbers(QLocale::English);
    const QString line = pick(m_chinese, u"\r已生成 %1 / %2 行", u"\r%1 / %2 lines written")
                             .arg(numbers.toString(written), numbers.toString(total));
    m_streams.messages.write((line + (last ? QStringLiteral("\n") : QString())).toUtf8());
}

} // namespace

int runBatch(const BatchOptions &options, bool chinese, BatchStreams &streams)
{
    return Batch(options, chinese, streams).run();
}

int runCommandLine(const QStringList &arguments, bool chinese, BatchStreams &streams)
{
    // A usage error exits with code 2 and a pointer to --help. Help and version go to the output
    // stream, and a run goes on to runBatch.
    const ParsedCommandLine parsed = parseCommandLine(arguments, chinese);
    if (!parsed.usageError.isEmpty()) {
        const QString message = pick(chinese, u"用法错误：%1\n请用 tarvique-cli --help 查看用法。\n",
                                     u"usage error: %1\nSee tarvique-cli --help.\n")
                                    .arg(parsed.usageError);
        streams.messages.write(message.toUtf8());
        return ExitUsageError;
    }
    switch (parsed.request) {
    case ParsedCommandLine::Help:
        streams.output.write(helpText(chinese).toUtf8());
        return ExitSuccess;
    case ParsedCommandLine::Version:
        streams.output.write(("tarvique-cli " + QCoreApplication::applicationVersion() + u'\n').toUtf8());
        return ExitSuccess;
    case ParsedCommandLine::Run:
        break;
    }
    return runBatch(parsed.options, chinese, streams);
}

} // namespace tarvique

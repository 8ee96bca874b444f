#include "core/BatchRun.h"

#include "core/Checked.h"
#include "core/Export.h"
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

constexpr qint64 kChunkBytes = 1 << 20;
constexpr qint64 kProgressEveryMs = 500;

// Built in place: the locale's code set, or UTF-8.
QStringEncoder outputEncoder(const QByteArray &encoding)
{
    if (encoding == "UTF-8" || !QStringEncoder(encoding.constData()).isValid())
        return QStringEncoder(QStringConverter::Utf8);
    return QStringEncoder(encoding.constData());
}

class Batch
{
public:
    Batch(const BatchOptions &options, bool chinese, BatchStreams &streams)
        : m_options(options),
          m_chinese(chinese),
          m_streams(streams),
          m_encoding(options.encoding == u"system" ? systemEncodingName() : options.encoding.toUtf8().toUpper())
    {
    }

    int run();

private:
    int fail(int code, QStringView zh, QStringView en, const QStringList &arguments = {});
    QString keywordFileName() const;
    std::optional<QStringList> readKeywords(int *exitCode);
    std::optional<qint64> phraseCount(qsizetype keywords) const;
    int refuseUnencodable(const QStringList &keywords);
    int write(const QStringList &keywords, qint64 total);
    bool writeRuns(const QStringList &keywords, qint64 total,
                   const std::function<bool(QByteArrayView)> &write);
    void showProgress(qint64 written, qint64 total, bool last = false);

    const BatchOptions &m_options;
    const bool m_chinese;
    BatchStreams &m_streams;
    const QByteArray m_encoding;
    QElapsedTimer m_sinceProgress;
    bool m_interrupted = false;
};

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
    const ImportOptions options{.column = m_options.column};
    const ImportResult read = m_options.keywordFile == u"-"
                                  ? readKeywordDevice(&m_streams.input, KeywordFormat::Text, options)
                                  : readKeywordFile(m_options.keywordFile, options);
    switch (read.error) {
    case ImportError::None:
        return m_options.tidy ? tidyKeywords(read.keywords) : read.keywords;
    case ImportError::Empty:
        return QStringList();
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
    Checked count = 0;
    for (int k : m_options.schemes) {
        const qint64 perRun = combinationCount(keywords, k);
        if (perRun == std::numeric_limits<qint64>::max())
            return std::nullopt;
        count = count + Checked(perRun) * qint64(m_options.mainKeywords.size());
    }
    return count.value();
}

int Batch::refuseUnencodable(const QStringList &keywords)
{
    const QString encodingName = QString::fromLatin1(m_encoding);
    for (const QString &main : m_options.mainKeywords) {
        if (firstUnencodableLine(main, m_encoding) >= 0)
            return fail(ExitDataError, u"主关键词“%1”含有 %2 无法表示的字符；请改用 -e utf-8 或 -e gb18030",
                        u"main keyword \"%1\" holds a character %2 cannot represent; use -e utf-8 or -e gb18030",
                        {main, encodingName});
    }
    if (m_options.join == JoinMode::Custom && firstUnencodableLine(m_options.custom, m_encoding) >= 0)
        return fail(ExitDataError, u"分隔符“%1”含有 %2 无法表示的字符；请改用 -e utf-8 或 -e gb18030",
                    u"separator \"%1\" holds a character %2 cannot represent; use -e utf-8 or -e gb18030",
                    {m_options.custom, encodingName});
    const qsizetype at = firstUnencodableLine(keywords.join(u'\n'), m_encoding);
    if (at >= 0)
        return fail(ExitDataError, u"副关键词“%1”含有 %2 无法表示的字符；请改用 -e utf-8 或 -e gb18030",
                    u"keyword \"%1\" holds a character %2 cannot represent; use -e utf-8 or -e gb18030",
                    {keywords[at], encodingName});
    return ExitSuccess;
}

int Batch::run()
{
    int exitCode = ExitSuccess;
    const std::optional<QStringList> keywords = readKeywords(&exitCode);
    if (!keywords)
        return exitCode;
    const std::optional<qint64> total = phraseCount(keywords->size());
    if (!total)
        return fail(ExitDataError, u"组合数量过大：无法计数，无法生成。", u"too many combinations to count; nothing generated.");
    if (m_options.countOnly) {
        m_streams.output.write(QByteArray::number(*total) + '\n');
        return ExitSuccess;
    }
    if (int refused = refuseUnencodable(*keywords))
        return refused;
    return write(*keywords, *total);
}

int Batch::write(const QStringList &keywords, qint64 total)
{
    if (m_options.output.isEmpty() || m_options.output == u"-") {
        QIODevice &out = m_streams.output;
        const bool written = writeRuns(keywords, total, [&out](QByteArrayView bytes) {
            return out.write(bytes.data(), bytes.size()) == bytes.size();
        });
        if (m_interrupted)
            return ExitInterrupted;
        return written ? ExitSuccess
                       : fail(ExitIoFailure, u"无法写入标准输出：%1", u"cannot write to standard output: %1", {out.errorString()});
    }
    ReplacingTextFile file(m_options.output, m_encoding);
    if (!file.open())
        return fail(ExitIoFailure, u"无法保存文件 %1：%2", u"cannot save %1: %2", {m_options.output, file.failure().error});
    const bool written = writeRuns(keywords, total, [&file](QByteArrayView bytes) { return file.writeEncoded(bytes); });
    if (m_interrupted) {
        file.discard();
        return ExitInterrupted;
    }
    const SaveResult result = written ? file.commit() : file.failure();
    if (result.outcome != SaveResult::Saved) {
        file.discard();
        return fail(ExitIoFailure, u"无法保存文件 %1：%2", u"cannot save %1: %2", {m_options.output, result.error});
    }
    return ExitSuccess;
}

// Every run in turn, each phrase followed by CR LF as the window's export writes them;
// stops at a failed write or a request to terminate.
bool Batch::writeRuns(const QStringList &keywords, qint64 total, const std::function<bool(QByteArrayView)> &write)
{
    QStringEncoder encoder = outputEncoder(m_encoding);
    QList<QByteArray> encodedKeywords;
    encodedKeywords.reserve(keywords.size());
    for (const QString &keyword : keywords)
        encodedKeywords.append(encoder.encode(keyword));
    const QByteArray lineEnd = encoder.encode(u"\r\n");
    const EncodedPhraseGenerator::Style style{.numbered = m_options.numbered,
                                              .separator = lineEnd,
                                              .join = m_options.join,
                                              .custom = encoder.encode(m_options.custom)};
    m_sinceProgress.start();
    qint64 written = 0;
    QByteArray chunk;
    for (const QString &main : m_options.mainKeywords) {
        const PartClasses classes = isSmart(m_options.join) ? PartClasses::of(main, keywords) : PartClasses{};
        for (int k : m_options.schemes) {
            EncodedPhraseGenerator phrases(encoder.encode(main), encodedKeywords, k, written + 1, style, classes);
            while (!phrases.atEnd()) {
                chunk.resize(0);
                written += phrases.appendTo(chunk, phrases.total(), kChunkBytes);
                if (!write(chunk))
                    return false;
                m_interrupted = terminateRequested();
                if (m_interrupted)
                    return false;
                showProgress(written, total);
            }
            if (phrases.total() > 0 && !write(lineEnd))
                return false;
        }
    }
    showProgress(written, total, true);
    return true;
}

// 「已生成 1,234,567 / 91,390,000 行」, for a person watching a terminal, at most twice a second.
void Batch::showProgress(qint64 written, qint64 total, bool last)
{
    if (!m_streams.messagesOnTerminal || m_options.quiet || (!last && m_sinceProgress.elapsed() < kProgressEveryMs))
        return;
    m_sinceProgress.restart();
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

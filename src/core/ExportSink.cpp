/*
 * Streams one run's phrases into the export file or files, after first checking that the run's
 * text fits the export encoding. makeRunExportSink picks the sink. Plain txt with no match types,
 * no split and a piece-by-piece encoding goes to FileSink, and so does a skipping run only when
 * verdicts exist; everything else goes to ExportSink. ExportSink takes the generator's phrases as
 * newline-joined chunks, drops those the skip rules reject and hands the rest to ExportWriter.
 * writeRunExport drives either sink: open, takeNext in pieces until produced() reaches total(),
 * then finish.
 */
#include "core/ExportSink.h"

#include "core/FileSink.h"

namespace tarvique {

namespace {

// A piece of a blocking export: about as much as the window takes in one step.
constexpr qint64 kPieceCharacters = 4 << 20;

// The texts are joined with '\n' so that the line index firstUnencodableLine returns is also the
// index of the offending entry; a null string means every entry fits.
QString firstUnencodableOf(const QStringList &texts, const QByteArray &codec)
{
    const qsizetype at = firstUnencodableLine(texts.join(u'\n'), codec);
    return at < 0 ? QString() : texts[at];
}

} // namespace

QString unencodablePart(const RunPhrases &run, const ExportProfile &profile, const QString &path)
{
    // Workbooks and encodings that do not join piece by piece are not checked here, and the empty
    // return is a null string, meaning nothing to report.
    if (!encodesPieceByPiece(profile.encoding) || writesWorkbook(profile.format, path))
        return {};
    const QByteArray codec = codecOf(profile.encoding);
    // The list's order decides which part is named when several fail. The custom separator counts
    // only when the join actually uses it.
    const QList<std::pair<QString, QString>> named = {
        {QStringLiteral("主关键词"), run.mainKeyword},
        {QStringLiteral("自定义分隔符"), run.join == JoinMode::Custom ? run.custom : QString()},
        {QStringLiteral("推广计划名称"), profile.campaign},
        {QStringLiteral("推广单元名称"), profile.adgroup},
        {QStringLiteral("出价"), profile.bid},
        {QStringLiteral("访问URL"), profile.url},
    };
    for (const auto &[name, text] : named) {
        if (firstUnencodableLine(text, codec) >= 0)
            return name;
    }
    const QString keyword = firstUnencodableOf(run.keywords, codec);
    return keyword.isNull() ? QString() : QStringLiteral("副关键词“%1”").arg(keyword);
}

ExportSink::ExportSink(const RunPhrases &run, const ExportProfile &profile, const QString &path,
                       const std::optional<SkipRules> &skip, std::optional<RunVerdicts> verdicts)
    : m_phrases(
        run.mainKeyword, run.keywords, run.wordsPerPhrase, 1,
        {.numbered = false, .separator = QStringLiteral("\n"), .join = run.join, .custom = run.custom}),
      m_writer(path, profile, run.mainKeyword, m_phrases.total()),
      m_verdicts(std::move(verdicts))
{
    if (skip)
        m_skipping.emplace(skip->rules, skip->context);
}

std::optional<qint64> ExportSink::takeNext(qint64 maxCharacters)
{
    // After the first chunk, each chunk starts with the separator that follows the previous
    // phrase. For example, "\nb\nc" is cut to "b\nc", which yields b and c.
    const bool continuing = m_phrases.produced() > 0;
    m_chunk.resize(0); // keeps its memory for the next chunk
    m_phrases.appendTo(m_chunk, m_phrases.total(), maxCharacters);
    // Every line but the run's first comes after a separator.
    const QStringView lines = QStringView(m_chunk).mid(continuing ? 1 : 0);
    for (QStringView phrase : lines.tokenize(u'\n')) {
        // With verdicts, each phrase consumes the next verdict in order. Without them, the checker
        // judges the phrase text.
        if (m_skipping && !(m_verdicts ? m_verdicts->nextKeeps() : m_skipping->keeps(phrase)))
            ++m_skipped;
        else if (!m_writer.writePhrase(phrase))
            return std::nullopt;
    }
    // The count includes the separators, matching what appendTo produced.
    return m_chunk.size();
}

// The character limit is not used. Only the file under way is discarded, and earlier split parts
// stay.
bool ExportSink::takeBack(qint64)
{
    m_writer.discard();
    return true;
}

std::unique_ptr<RunExportSink> makeRunExportSink(const RunPhrases &run, const ExportProfile &profile,
                                                 const QString &path, const std::optional<SkipRules> &skip)
{
    std::optional<RunVerdicts> verdicts;
    if (skip)
        verdicts = RunVerdicts::of(run.mainKeyword, run.keywords, run.wordsPerPhrase, run.join, run.custom,
                                   skip->rules, skip->context);
    const bool plainLines = profile.format == ExportFormat::Txt && profile.match.isEmpty()
                            && profile.split == 0 && encodesPieceByPiece(profile.encoding) && (!skip || verdicts);
    if (!plainLines)
        return std::make_unique<ExportSink>(run, profile, path, skip, std::move(verdicts));
    const QString lineEnd = profile.eol == LineEnd::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QByteArray codec = codecOf(profile.encoding);
    EncodedPhraseGenerator phrases =
        exportPhrases(run.mainKeyword, run.keywords, run.wordsPerPhrase, codec, run.join, run.custom, lineEnd);
    if (verdicts)
        return std::make_unique<FileSink>(path, codec, std::move(phrases), byteOrderMarkOf(profile.encoding), lineEnd,
                                          std::move(*verdicts));
    return std::make_unique<FileSink>(path, codec, std::move(phrases), byteOrderMarkOf(profile.encoding), lineEnd);
}

ExportResult writeRunExport(const RunPhrases &run, const ExportProfile &profile, const QString &path,
                            const std::function<bool(qint64, qint64)> &goOn)
{
    // The check runs before open(), so an unencodable run creates no file.
    const QString unencodable = unencodablePart(run, profile, path);
    if (!unencodable.isNull())
        return {.outcome = SaveResult::Unencodable, .error = unencodable, .failedPath = path};
    const std::unique_ptr<RunExportSink> sink = makeRunExportSink(run, profile, path);
    if (!sink->open())
        return sink->result();
    while (sink->produced() < sink->total()) {
        if (!sink->takeNext(kPieceCharacters))
            return sink->result();
        // If goOn returns false, the file under way is removed and the result is reported as
        // Failed with cancelled set.
        if (goOn && !goOn(sink->produced(), sink->total())) {
            sink->takeBack(kNoCharacterLimit);
            ExportResult result = sink->result();
            result.outcome = SaveResult::Failed;
            result.cancelled = true;
            return result;
        }
    }
    sink->finish();
    return sink->result();
}

} // namespace tarvique

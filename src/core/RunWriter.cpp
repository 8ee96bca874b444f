#include "core/RunWriter.h"

#include "core/NumberedLine.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace tarvique {

// How the phrases of a run become bytes: lines of plain text, or the rows of a table.
class RunWriter::Engine
{
public:
    virtual ~Engine() = default;

    virtual bool begin() = 0;
    // The run's phrases are numbered from firstNumber where numbers are written.
    virtual void startRun(const RunPhrases &run, qint64 firstNumber, std::optional<RunVerdicts> verdicts) = 0;
    virtual qint64 runProduced() const = 0;
    virtual qint64 runTotal() const = 0;
    virtual std::optional<qint64> writeNext(qint64 maxCharacters) = 0;
    // After the run's last phrase.
    virtual bool endRun() = 0;
    virtual bool finish() = 0;
    virtual void discard() = 0;
    virtual ExportResult result() const = 0;
    qint64 skipped() const { return m_skipped; }

protected:
    qint64 m_skipped = 0;
};

namespace {

ExportResult failedWith(const SaveResult &failure, const QString &path = {})
{
    return {.outcome = failure.outcome, .error = failure.error, .failedPath = path};
}

// Bytes to a device, every one of them taken or the writing stops.
class DeviceBytes
{
public:
    DeviceBytes(QIODevice &device, const QByteArray &codec)
        : m_writer(device, codec)
    {
    }

    bool open() { return true; }
    bool write(QByteArrayView bytes) { return m_writer.writeEncoded(bytes) || fail(); }
    bool commit() { return true; }
    void discard() {}
    ExportResult result() const
    {
        return m_failed ? failedWith({SaveResult::Failed, m_writer.error()}) : ExportResult{};
    }

private:
    bool fail()
    {
        m_failed = true;
        return false;
    }

    TextWriter m_writer;
    bool m_failed = false;
};

// Bytes to a file that replaces the old one only once everything was written.
class FileBytes
{
public:
    FileBytes(const QString &path, const QByteArray &codec)
        : m_path(path),
          m_file(path, codec)
    {
    }

    bool open() { return m_file.open() || fail(); }
    bool write(QByteArrayView bytes) { return m_file.writeEncoded(bytes) || fail(); }
    bool commit()
    {
        m_result = m_file.commit();
        return m_result.outcome == SaveResult::Saved;
    }
    void discard() { m_file.discard(); }
    ExportResult result() const
    {
        return m_result.outcome == SaveResult::Saved ? ExportResult{} : failedWith(m_result, m_path);
    }

private:
    bool fail()
    {
        m_result = m_file.failure();
        return false;
    }

    QString m_path;
    ReplacingTextFile m_file;
    SaveResult m_result{SaveResult::Saved, {}};
};

// One phrase a line in a code set that encodes piece by piece: every keyword encoded once
// per run, the lines written as the generator makes them, the line end after each.
template <typename Bytes>
class PlainLines : public RunWriter::Engine
{
public:
    template <typename Target>
    PlainLines(const ExportProfile &profile, bool numbered, Target &&target)
        : m_codec(codecOf(profile.encoding)),
          m_bytes(std::forward<Target>(target), m_codec),
          m_byteOrderMark(byteOrderMarkOf(profile.encoding)),
          m_lineEnd(profile.eol == LineEnd::CrLf ? "\r\n" : "\n"),
          m_numbered(numbered)
    {
    }

    bool begin() override { return m_bytes.open() && m_bytes.write(m_byteOrderMark); }
    void startRun(const RunPhrases &run, qint64 firstNumber, std::optional<RunVerdicts> verdicts) override;
    qint64 runProduced() const override { return m_phrases->produced(); }
    qint64 runTotal() const override { return m_phrases->total(); }
    std::optional<qint64> writeNext(qint64 maxCharacters) override;
    bool endRun() override { return !m_anyKept || m_bytes.write(m_lineEnd); }
    bool finish() override { return m_bytes.commit(); }
    void discard() override { m_bytes.discard(); }
    ExportResult result() const override { return m_bytes.result(); }

private:
    bool writeKept(QByteArrayView chunk);

    QByteArray m_codec;
    Bytes m_bytes;
    QByteArray m_byteOrderMark;
    QByteArray m_lineEnd; // ASCII in every code set that encodes piece by piece
    bool m_numbered;
    std::optional<EncodedPhraseGenerator> m_phrases;
    std::optional<RunVerdicts> m_verdicts;
    QByteArray m_chunk;
    bool m_anyKept = false; // of the run in hand
};

template <typename Bytes>
void PlainLines<Bytes>::startRun(const RunPhrases &run, qint64 firstNumber,
                                 std::optional<RunVerdicts> verdicts)
{
    m_phrases = exportPhrases(run, m_codec, QString::fromLatin1(m_lineEnd),
                              m_numbered ? std::optional(firstNumber) : std::nullopt);
    m_verdicts = std::move(verdicts);
    m_anyKept = false;
}

template <typename Bytes>
std::optional<qint64> PlainLines<Bytes>::writeNext(qint64 maxCharacters)
{
    m_chunk.resize(0); // keeps its memory for the next chunk
    const bool continuing = m_phrases->produced() > 0;
    m_phrases->appendTo(m_chunk, m_phrases->total(), maxCharacters);
    if (!m_verdicts) {
        m_anyKept = true;
        return m_bytes.write(m_chunk) ? std::optional(m_chunk.size()) : std::nullopt;
    }
    // Every line but the run's first comes after a line end.
    const QByteArrayView lines = QByteArrayView(m_chunk).sliced(continuing ? m_lineEnd.size() : 0);
    return writeKept(lines) ? std::optional(m_chunk.size()) : std::nullopt;
}

// The line end ends with the only line feed of a line. Lines kept one after another are
// written as they stand.
template <typename Bytes>
bool PlainLines<Bytes>::writeKept(QByteArrayView chunk)
{
    qsizetype keptFrom = -1;
    qsizetype keptTo = 0;
    bool written = true;
    const auto writeKeptLines = [&] {
        if (keptFrom < 0)
            return;
        written = written && (!m_anyKept || m_bytes.write(m_lineEnd))
                  && m_bytes.write(chunk.sliced(keptFrom, keptTo - keptFrom));
        m_anyKept = true;
        keptFrom = -1;
    };
    for (qsizetype start = 0; start <= chunk.size();) {
        const void *feed = std::memchr(chunk.data() + start, '\n', size_t(chunk.size() - start));
        const qsizetype end =
            feed ? static_cast<const char *>(feed) - chunk.data() - (m_lineEnd.size() - 1) : chunk.size();
        if (m_verdicts->nextKeeps()) {
            keptFrom = keptFrom < 0 ? start : keptFrom;
            keptTo = end;
        } else {
            ++m_skipped;
            writeKeptLines();
        }
        start = end + m_lineEnd.size();
    }
    writeKeptLines();
    return written;
}

// Table rows to a device as text: the header once, then every run's rows.
class DeviceTable
{
public:
    DeviceTable(QIODevice &device, const ExportProfile &profile, const QString &mainKeyword,
                qint64 phraseCount)
        : m_text(device, profile.format, profile.encoding, profile.eol, profile.csvGuard),
          m_table(profile, mainKeyword, phraseCount)
    {
    }

    bool begin() { return m_text.begin(m_table.headerRows()) || fail(); }
    void startRun(const QString &mainKeyword) { m_table.startRun(mainKeyword); }
    void nameAdGroup(const QString &name) { m_table.nameAdGroup(name); }
    bool writePhrase(QStringView phrase, qint64)
    {
        bool written = true;
        m_table.rowsOf(phrase, [&](const TableRow &row) { written = written && m_text.row(row); });
        return written || fail();
    }
    bool finish() { return m_text.end() || fail(); }
    void discard() {}
    ExportResult result() const
    {
        if (!m_failed)
            return {};
        return failedWith(
            {m_text.hitUnencodable() ? SaveResult::Unencodable : SaveResult::Failed, m_text.error()});
    }

private:
    bool fail()
    {
        m_failed = true;
        return false;
    }

    DelimitedText m_text;
    KeywordTable m_table;
    bool m_failed = false;
};

// Every phrase as the rows of a table (DeviceTable or ExportWriter), judged first where
// there are checks.
template <typename Rows>
class TableRows : public RunWriter::Engine
{
public:
    template <typename... Target>
    TableRows(const std::optional<RuleChecks> &checks, Target &&...target)
        : m_rows(std::forward<Target>(target)...),
          m_checks(checks)
    {
        if (checks)
            m_checker.emplace(checks->rules.rules, checks->rules.context);
    }

    bool begin() override { return m_rows.begin(); }
    void startRun(const RunPhrases &run, qint64, std::optional<RunVerdicts> verdicts) override
    {
        const PhraseGenerator::Style style{.numbered = false,
                                           .separator = QStringLiteral("\n"),
                                           .join = run.join,
                                           .custom = run.custom,
                                           .anyOrder = run.anyOrder};
        m_phrases.emplace(run.mainKeyword, run.keywords, run.wordsPerPhrase, 1, style);
        m_rows.startRun(run.mainKeyword);
        m_verdicts = std::move(verdicts);
    }
    qint64 runProduced() const override { return m_phrases->produced(); }
    qint64 runTotal() const override { return m_phrases->total(); }
    std::optional<qint64> writeNext(qint64 maxCharacters) override;
    bool endRun() override { return true; }
    bool finish() override { return m_rows.finish(); }
    void discard() override { m_rows.discard(); }
    ExportResult result() const override { return m_rows.result(); }

protected:
    bool keeps(QStringView phrase);

    Rows m_rows;
    std::optional<RuleChecks> m_checks;
    std::optional<PhraseChecker> m_checker;
    std::optional<PhraseGenerator> m_phrases;
    std::optional<RunVerdicts> m_verdicts; // the quick way to the checker's verdicts, where there is one
    QString m_chunk;
    qint64 m_place = 0; // of the phrase in hand, among all generated
};

template <typename Rows>
std::optional<qint64> TableRows<Rows>::writeNext(qint64 maxCharacters)
{
    const bool continuing = m_phrases->produced() > 0;
    m_chunk.resize(0); // keeps its memory for the next chunk
    m_phrases->appendTo(m_chunk, m_phrases->total(), maxCharacters);
    // Every line but the run's first comes after a separator.
    const QStringView lines = QStringView(m_chunk).mid(continuing ? 1 : 0);
    for (QStringView phrase : lines.tokenize(u'\n')) {
        ++m_place;
        if (keeps(phrase) && !m_rows.writePhrase(phrase, m_place))
            return std::nullopt;
    }
    return m_chunk.size();
}

// Whether the phrase is written; one breaking the rules is reported.
template <typename Rows>
bool TableRows<Rows>::keeps(QStringView phrase)
{
    if (!m_checks || (m_verdicts ? m_verdicts->nextKeeps() : m_checker->keeps(phrase)))
        return true;
    if (m_checks->report)
        m_checks->report(m_place, phrase, m_checker->problemsOf(phrase));
    if (!m_checks->leaveOut)
        return true;
    ++m_skipped;
    return false;
}

// A combination run's phrases as table rows, each ad group named by the word of a group
// where one is chosen. Every choice considered counts as work, so a chunk of phrases the
// filters leave out still ends.
template <typename Rows>
class GroupRows : public TableRows<Rows>
{
public:
    template <typename... Target>
    GroupRows(std::unique_ptr<GroupPhrases> phrases, int adgroupBy, const std::optional<RuleChecks> &checks,
              Target &&...target)
        : TableRows<Rows>(checks, std::forward<Target>(target)...),
          m_phrases(std::move(phrases)),
          m_adgroupBy(adgroupBy)
    {
    }

    void startRun(const RunPhrases &, qint64, std::optional<RunVerdicts>) override
    {
        this->m_rows.startRun({});
    }
    qint64 runProduced() const override { return m_phrases->produced(); }
    qint64 runTotal() const override { return m_phrases->total(); }
    std::optional<qint64> writeNext(qint64 maxCharacters) override
    {
        const qint64 producedBefore = m_phrases->produced();
        qint64 characters = 0;
        while (characters + (m_phrases->produced() - producedBefore) < maxCharacters) {
            const std::optional<QStringView> phrase = m_phrases->next(producedBefore + maxCharacters);
            if (!phrase)
                break;
            characters += phrase->size() + 1;
            ++this->m_place;
            if (m_adgroupBy >= 0)
                nameAdGroup(m_phrases->wordOf(m_adgroupBy));
            if (this->keeps(*phrase) && !this->m_rows.writePhrase(*phrase, this->m_place))
                return std::nullopt;
        }
        return characters + (m_phrases->produced() - producedBefore);
    }

private:
    void nameAdGroup(QStringView word)
    {
        if (m_adGroup && *m_adGroup == word)
            return;
        m_adGroup = word.toString();
        this->m_rows.nameAdGroup(*m_adGroup);
    }

    std::unique_ptr<GroupPhrases> m_phrases;
    int m_adgroupBy;
    std::optional<QString> m_adGroup;
};

// A combination run's phrases as plain lines, optionally numbered: every word encoded once,
// each line put together from the one before, only its words after those they share joined
// anew. A code set that encodes piece by piece takes the words' bytes and writes the lines as
// they are; any other takes their UTF-16 units and encodes each chunk whole.
template <typename Bytes>
class GroupLines : public RunWriter::Engine
{
public:
    template <typename Target>
    GroupLines(std::unique_ptr<GroupPhrases> phrases, const ExportProfile &profile, bool numbered,
               Target &&target)
        : m_phrases(std::move(phrases)),
          m_codec(codecOf(profile.encoding)),
          m_bytes(std::forward<Target>(target), m_codec),
          m_encoder(encoderFor(m_codec)),
          m_byPiece(encodesPieceByPiece(profile.encoding)),
          m_unit(m_byPiece ? 1 : qsizetype(sizeof(char16_t))),
          m_byteOrderMark(byteOrderMarkOf(profile.encoding)),
          m_numbered(numbered)
    {
        qsizetype longestWord = 0;
        for (const QString &word : m_phrases->words()) {
            m_words.push_back(addPiece(word));
            longestWord = std::max(longestWord, m_words.back().size);
        }
        m_separator = addPiece(m_phrases->separator());
        m_blank = addPiece(u" ");
        m_lineEnd = addPiece(profile.eol == LineEnd::CrLf ? u"\r\n" : u"\n");
        m_numberSeparator = addPiece(kNumberSeparator);
        m_pieces.append(kSlack, '\0');
        m_line.resize(kMaxGroups * (longestWord + std::max(m_separator.size, m_blank.size)) + kSlack);
        // The line end, a number of up to 20 digits and its ". ", the phrase.
        m_longestLine = m_lineEnd.size + 20 * m_unit + m_numberSeparator.size + m_line.size();
    }

    bool begin() override { return m_bytes.open() && m_bytes.write(m_byteOrderMark); }
    void startRun(const RunPhrases &, qint64, std::optional<RunVerdicts>) override {}
    qint64 runProduced() const override { return m_phrases->produced(); }
    qint64 runTotal() const override { return m_phrases->total(); }
    std::optional<qint64> writeNext(qint64 maxCharacters) override
    {
        const qint64 producedBefore = m_phrases->produced();
        m_chunk.resize(qsizetype(maxCharacters * m_unit + m_longestLine));
        char *const begin = m_chunk.data();
        char *at = begin;
        while (at - begin + (m_phrases->produced() - producedBefore) * m_unit < maxCharacters * m_unit
               && m_phrases->nextWords(producedBefore + maxCharacters))
            at = writeLine(at);
        const qint64 units = (at - begin) / m_unit;
        return writeUnits(QByteArrayView(begin, at - begin))
                   ? std::optional(units + (m_phrases->produced() - producedBefore))
                   : std::nullopt;
    }
    bool endRun() override { return m_phrases->kept() == 0 || writeUnits(viewOf(m_lineEnd)); }
    bool finish() override { return m_bytes.commit(); }
    void discard() override { m_bytes.discard(); }
    ExportResult result() const override { return m_bytes.result(); }

private:
    // Pieces are copied in blocks of this many bytes, so that their few bytes each take no
    // call: every piece and every buffer they are copied into has this much room after it.
    static constexpr qsizetype kSlack = 16;

    // Where a piece's bytes lie in m_pieces.
    struct Piece {
        qsizetype at = 0;
        qsizetype size = 0;
    };

    // A piece of text as the lines are put together from: its bytes, or its UTF-16 units.
    Piece addPiece(QStringView text)
    {
        const Piece piece{m_pieces.size(), 0};
        if (m_byPiece)
            m_pieces += m_encoder.encode(text);
        else
            m_pieces.append(reinterpret_cast<const char *>(text.utf16()), text.size() * m_unit);
        return {piece.at, m_pieces.size() - piece.at};
    }

    QByteArrayView viewOf(Piece piece) const
    {
        return QByteArrayView(m_pieces.constData() + piece.at, piece.size);
    }

    bool writeUnits(QByteArrayView units)
    {
        if (m_byPiece)
            return m_bytes.write(units);
        const QStringView text(reinterpret_cast<const char16_t *>(units.data()), units.size() / m_unit);
        return m_bytes.write(QByteArray(m_encoder.encode(text)));
    }

    static char *put(char *at, const char *from, qsizetype size)
    {
        for (qsizetype done = 0; done < size; done += kSlack)
            std::memcpy(at + done, from + done, size_t(kSlack));
        return at + size;
    }

    char *put(char *at, Piece piece) const { return put(at, m_pieces.constData() + piece.at, piece.size); }

    char *putNumber(char *at, qint64 number) const
    {
        std::array<char, 20> digits{};
        const char *const end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
        for (const char *digit = digits.data(); digit != end; ++digit) {
            const char16_t unit = char16_t(*digit);
            std::memcpy(at, m_byPiece ? digit : reinterpret_cast<const char *>(&unit), size_t(m_unit));
            at += m_unit;
        }
        return at;
    }

    char *writeLine(char *at)
    {
        if (m_phrases->kept() > 1)
            at = put(at, m_lineEnd);
        if (m_numbered)
            at = put(putNumber(at, m_phrases->kept()), m_numberSeparator);
        const int last = m_phrases->length() - 1;
        at = put(at, m_line.constData(), joinBefore(last));
        return put(putJoin(at, last), m_words[size_t(m_phrases->wordAt(last))]);
    }

    char *putJoin(char *at, int before) const
    {
        if (before > 0 && !isSmart(m_phrases->join()))
            return put(at, m_separator);
        if (before > 0 && m_phrases->blankBetween(m_phrases->wordAt(before - 1), m_phrases->wordAt(before)))
            return put(at, m_blank);
        return at;
    }

    // The phrase's words before `end` in m_line, those after the ones it shares with the last
    // line's joined anew; returns their length. The last word goes straight into the chunk:
    // m_line changes seldom, and is read back long after it was written.
    qsizetype joinBefore(int end)
    {
        int shared = 0;
        while (shared < std::min(end, m_lineWords.length)
               && m_lineWords.words[size_t(shared)] == m_phrases->wordAt(shared))
            ++shared;
        char *at = m_line.data() + m_lineEnds[size_t(shared)];
        for (int i = shared; i < end; ++i) {
            const int word = m_phrases->wordAt(i);
            at = put(putJoin(at, i), m_words[size_t(word)]);
            m_lineEnds[size_t(i) + 1] = at - m_line.constData();
            m_lineWords.words[size_t(i)] = word;
        }
        m_lineWords.length = end;
        return m_lineEnds[size_t(end)];
    }

    struct Words {
        std::array<int, kMaxGroups> words{};
        int length = 0;
    };

    std::unique_ptr<GroupPhrases> m_phrases;
    QByteArray m_codec;
    Bytes m_bytes;
    QStringEncoder m_encoder;
    bool m_byPiece;
    qsizetype m_unit; // bytes a unit of the lines takes
    QByteArray m_byteOrderMark;
    bool m_numbered;
    QByteArray m_pieces; // the words, joins and line end, each encoded once
    std::vector<Piece> m_words;
    Piece m_separator;
    Piece m_blank;
    Piece m_lineEnd;
    Piece m_numberSeparator;
    QByteArray m_line; // the words of the last line written before its last
    Words m_lineWords;
    std::array<qsizetype, kMaxGroups + 1> m_lineEnds{};
    qint64 m_longestLine = 0;
    QByteArray m_chunk;
};

} // namespace

std::optional<UnencodablePart> unencodablePart(const GroupRun &run, const ExportProfile &profile,
                                               const QString &path)
{
    RunPhrases words{
        .mainKeyword = {}, .keywords = {}, .wordsPerPhrase = 1, .join = run.join, .custom = run.custom};
    for (const WordGroup &group : run.groups)
        words.keywords += group.words;
    return unencodablePart(words, profile, path);
}

std::optional<UnencodablePart> unencodablePart(const RunPhrases &run, const ExportProfile &profile,
                                               const QString &path)
{
    if (!encodesPieceByPiece(profile.encoding) || writesWorkbook(profile.format, path))
        return std::nullopt;
    const QByteArray codec = codecOf(profile.encoding);
    const QList<std::pair<UnencodablePart::Where, QString>> named = {
        {UnencodablePart::MainKeyword, run.mainKeyword},
        {UnencodablePart::CustomSeparator, run.join == JoinMode::Custom ? run.custom : QString()},
        {UnencodablePart::Campaign, profile.campaign},
        {UnencodablePart::Adgroup, profile.adgroup},
        {UnencodablePart::Bid, profile.bid},
        {UnencodablePart::Url, profile.url},
    };
    for (const auto &[where, text] : named) {
        if (firstUnencodableLine(text, codec) >= 0)
            return UnencodablePart{where, {}};
    }
    const qsizetype at = firstUnencodableLine(run.keywords.join(u'\n'), codec);
    if (at < 0)
        return std::nullopt;
    return UnencodablePart{UnencodablePart::Keyword, run.keywords[at]};
}

RunWriter::RunWriter(const QList<RunPhrases> &runs, RunWriterOptions options)
    : m_runs(runs),
      m_options(std::move(options))
{
    const std::optional<RuleChecks> &checks = m_options.checks;
    const bool quickVerdicts = checks && checks->leaveOut && !checks->report;
    for (const RunPhrases &run : m_runs) {
        m_total += schemePhraseCount(run.keywords.size(), run.wordsPerPhrase, run.anyOrder);
        m_verdicts.append(quickVerdicts ? RunVerdicts::of(run, checks->rules.rules, checks->rules.context)
                                        : std::nullopt);
    }
}

RunWriter::RunWriter(QIODevice &device, const ExportProfile &profile, const QList<RunPhrases> &runs,
                     RunWriterOptions options)
    : RunWriter(runs, std::move(options))
{
    if (writesPlainLines(profile))
        m_engine = std::make_unique<PlainLines<DeviceBytes>>(profile, m_options.numbered, device);
    else
        m_engine = std::make_unique<TableRows<DeviceTable>>(m_options.checks, device, profile,
                                                            m_runs.value(0).mainKeyword, m_total);
}

RunWriter::RunWriter(const QString &path, const ExportProfile &profile, const QList<RunPhrases> &runs,
                     RunWriterOptions options)
    : RunWriter(runs, std::move(options))
{
    if (writesPlainLines(profile))
        m_engine = std::make_unique<PlainLines<FileBytes>>(profile, m_options.numbered, path);
    else
        m_engine = std::make_unique<TableRows<ExportWriter>>(m_options.checks, path, profile,
                                                             m_runs.value(0).mainKeyword, m_total);
}

// One run stands for the combination run, whose engine makes its phrases.
RunWriter::RunWriter(const GroupWriting &groups, RunWriterOptions options)
    : m_runs{RunPhrases{}},
      m_options(std::move(options)),
      m_verdicts{std::nullopt},
      m_groups(std::make_unique<GroupPhrases>(groups.run))
{
    m_total = m_groups->total();
}

// Plain lines the quick way when nothing is judged; else as a table's rows.
template <typename Target>
void RunWriter::makeGroupEngine(const ExportProfile &profile, const GroupWriting &groups, Target &target)
{
    const bool plainLines = profile.format == ExportFormat::Txt && profile.match.isEmpty()
                            && profile.split == 0 && !m_options.checks;
    if constexpr (std::is_same_v<Target, const QString>) {
        if (plainLines)
            m_engine = std::make_unique<GroupLines<FileBytes>>(std::move(m_groups), profile,
                                                               m_options.numbered, target);
        else
            m_engine = std::make_unique<GroupRows<ExportWriter>>(
                std::move(m_groups), groups.adgroupBy, m_options.checks, target, profile, QString(), m_total);
    } else {
        if (plainLines)
            m_engine = std::make_unique<GroupLines<DeviceBytes>>(std::move(m_groups), profile,
                                                                 m_options.numbered, target);
        else
            m_engine = std::make_unique<GroupRows<DeviceTable>>(
                std::move(m_groups), groups.adgroupBy, m_options.checks, target, profile, QString(), m_total);
    }
}

RunWriter::RunWriter(QIODevice &device, const ExportProfile &profile, const GroupWriting &groups,
                     RunWriterOptions options)
    : RunWriter(groups, std::move(options))
{
    makeGroupEngine(profile, groups, device);
}

RunWriter::RunWriter(const QString &path, const ExportProfile &profile, const GroupWriting &groups,
                     RunWriterOptions options)
    : RunWriter(groups, std::move(options))
{
    makeGroupEngine(profile, groups, path);
}

RunWriter::~RunWriter() = default;

// The fast way needs plain lines and, with checks, a verdict on every phrase without its text.
bool RunWriter::writesPlainLines(const ExportProfile &profile) const
{
    const bool judgedWithoutText =
        !m_options.checks
        || std::all_of(m_verdicts.cbegin(), m_verdicts.cend(),
                       [](const std::optional<RunVerdicts> &verdicts) { return bool(verdicts); });
    return profile.format == ExportFormat::Txt && profile.match.isEmpty() && profile.split == 0
           && encodesPieceByPiece(profile.encoding) && judgedWithoutText;
}

bool RunWriter::open()
{
    return m_engine->begin();
}

qint64 RunWriter::produced() const
{
    return m_producedBefore + (m_run < 0 ? 0 : m_engine->runProduced());
}

std::optional<qint64> RunWriter::takeNext(qint64 maxCharacters)
{
    if (!moveToRunWithPhrases())
        return 0;
    const std::optional<qint64> taken = m_engine->writeNext(maxCharacters);
    if (taken && m_engine->runProduced() == m_engine->runTotal() && !m_engine->endRun())
        return std::nullopt;
    return taken;
}

// False when no run is left with phrases to write.
bool RunWriter::moveToRunWithPhrases()
{
    while (m_run < 0 || m_engine->runProduced() == m_engine->runTotal()) {
        if (m_run + 1 == m_runs.size())
            return false;
        startRun(m_run + 1);
    }
    return true;
}

void RunWriter::startRun(qsizetype index)
{
    if (m_run >= 0)
        m_producedBefore += m_engine->runTotal();
    m_run = index;
    m_engine->startRun(m_runs[index], m_producedBefore + 1, std::move(m_verdicts[index]));
}

bool RunWriter::finish()
{
    return m_engine->finish();
}

bool RunWriter::takeBack(qint64)
{
    m_engine->discard();
    return true;
}

ExportResult RunWriter::result() const
{
    return m_engine->result();
}

qint64 RunWriter::skipped() const
{
    return m_engine->skipped();
}

std::unique_ptr<RunWriter> makeRunWriter(const RunPhrases &run, const ExportProfile &profile,
                                         const QString &path, const std::optional<SkipRules> &skip)
{
    const RunWriterOptions options{.checks = skip ? std::optional(RuleChecks{.rules = *skip}) : std::nullopt};
    return std::make_unique<RunWriter>(path, profile, QList{run}, options);
}

} // namespace tarvique

/*
 * Streams a run's encoded phrases into a ReplacingTextFile. open() writes the BOM, takeNext pulls
 * chunks of up to maxCharacters from the generator and writes them, finish() adds the last line
 * end and commits, and takeBack discards. With verdicts, writeKept splits each chunk at line feeds
 * and writes only the lines the verdicts keep, putting the line end back between kept lines. Each
 * failure stores the file's failure in m_result, which result() reports together with the path.
 */
#include "core/FileSink.h"

#include <cstring>

FileSink::FileSink(const QString &path, const QByteArray &encoding, tarvique::EncodedPhraseGenerator phrases,
                   const QByteArray &byteOrderMark, const QString &lineEnd)
    : m_path(path),
      m_file(path, encoding),
      m_phrases(std::move(phrases)),
      m_byteOrderMark(byteOrderMark),
      m_lineEnd(lineEnd)
{
}

FileSink::FileSink(const QString &path, const QByteArray &encoding, tarvique::EncodedPhraseGenerator phrases,
                   const QByteArray &byteOrderMark, const QString &lineEnd, tarvique::RunVerdicts verdicts)
    : FileSink(path, encoding, std::move(phrases), byteOrderMark, lineEnd)
{
    m_verdicts = std::move(verdicts);
}

bool FileSink::open()
{
    if (m_file.open() && m_file.writeEncoded(m_byteOrderMark))
        return true;
    m_result = m_file.failure();
    return false;
}

tarvique::ExportResult FileSink::result() const
{
    // A path is named only on failure; filesWritten is always 0.
    const bool saved = m_result.outcome == tarvique::SaveResult::Saved;
    return {.outcome = m_result.outcome,
            .error = m_result.error,
            .failedPath = saved ? QString() : m_path,
            .filesWritten = 0};
}

std::optional<qint64> FileSink::takeNext(qint64 maxCharacters)
{
    m_chunk.resize(0); // keeps its memory for the next chunk
    // Chunks after the first start with the line end that separates them from the previous phrase;
    // with verdicts it is cut off, since writeKept writes its own.
    const bool continuing = m_phrases.produced() > 0;
    m_phrases.appendTo(m_chunk, m_phrases.total(), maxCharacters);
    // Every line but the run's first comes after a line end.
    const bool written = m_verdicts ? writeKept(QByteArrayView(m_chunk).sliced(continuing ? m_lineEnd.size() : 0))
                                    : m_file.writeEncoded(m_chunk);
    if (written)
        return m_chunk.size();
    m_result = m_file.failure();
    return std::nullopt;
}

// The line end is ASCII in every encoding a run streams in piece by piece, and ends with
// the only line feed of a line. Lines kept one after another are written as they stand.
bool FileSink::writeKept(QByteArrayView chunk)
{
    const QByteArray lineEnd = m_lineEnd.toLatin1();
    qsizetype keptFrom = -1;
    qsizetype keptTo = 0;
    bool written = true;
    const auto writeKeptLines = [&] {
        if (keptFrom < 0)
            return;
        // A line end goes before a span only when something was kept earlier in the run, so the
        // file never starts with one.
        written = written && (!m_anyKept || m_file.writeEncoded(lineEnd))
                  && m_file.writeEncoded(chunk.sliced(keptFrom, keptTo - keptFrom));
        m_anyKept = true;
        keptFrom = -1;
    };
    // Each line takes one verdict. With "\r\n", the chunk "a\r\nb" finds its feed at 2, so line
    // one is [0,1) "a" and start becomes 3; no feed follows, so "b" is [3,4) and start becomes 6,
    // ending the loop.
    for (qsizetype start = 0; start <= chunk.size();) {
        const void *feed = std::memchr(chunk.data() + start, '\n', size_t(chunk.size() - start));
        const qsizetype end = feed ? static_cast<const char *>(feed) - chunk.data() - (lineEnd.size() - 1) : chunk.size();
        if (m_verdicts->nextKeeps()) {
            // Consecutive kept lines grow one span, written in a single call; a line turned down
            // flushes it.
            keptFrom = keptFrom < 0 ? start : keptFrom;
            keptTo = end;
        } else {
            ++m_skipped;
            writeKeptLines();
        }
        start = end + lineEnd.size();
    }
    writeKeptLines();
    return written;
}

bool FileSink::finish()
{
    // When verdicts kept nothing, no line end is added, and the file holds only the BOM.
    const bool ended = m_verdicts && !m_anyKept ? true : m_file.write(m_lineEnd);
    m_result = ended ? m_file.commit() : m_file.failure();
    return m_result.outcome == tarvique::SaveResult::Saved;
}

bool FileSink::takeBack(qint64)
{
    // The argument is ignored, and the call always reports success.
    m_file.discard();
    return true;
}

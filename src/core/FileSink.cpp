#include "core/FileSink.h"

FileSink::FileSink(const QString &path, const QByteArray &encoding, tarvique::EncodedPhraseGenerator phrases,
                   const QByteArray &byteOrderMark, const QString &lineEnd)
    : m_path(path),
      m_file(path, encoding),
      m_phrases(std::move(phrases)),
      m_byteOrderMark(byteOrderMark),
      m_lineEnd(lineEnd)
{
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
    const bool saved = m_result.outcome == tarvique::SaveResult::Saved;
    return {.outcome = m_result.outcome,
            .error = m_result.error,
            .failedPath = saved ? QString() : m_path,
            .filesWritten = 0};
}

std::optional<qint64> FileSink::takeNext(qint64 maxCharacters)
{
    m_chunk.resize(0); // keeps its memory for the next chunk
    m_phrases.appendTo(m_chunk, m_phrases.total(), maxCharacters);
    if (m_file.writeEncoded(m_chunk))
        return m_chunk.size();
    m_result = m_file.failure();
    return std::nullopt;
}

bool FileSink::finish()
{
    m_result = m_file.write(m_lineEnd) ? m_file.commit() : m_file.failure();
    return m_result.outcome == tarvique::SaveResult::Saved;
}

bool FileSink::takeBack(qint64)
{
    m_file.discard();
    return true;
}

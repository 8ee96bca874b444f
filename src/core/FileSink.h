#pragma once

#include "core/Export.h"
#include "core/SchemeRun.h"

// Writes a run's phrases to a file as the export would: no numbers, CR LF after each,
// the chosen encoding, the old file replaced only when all was written.
class FileSink : public SchemeRun::Sink
{
public:
    // The phrases come already encoded (tarvique::exportPhrases).
    FileSink(const QString &path, const QByteArray &encoding, tarvique::EncodedPhraseGenerator phrases);

    bool open();
    qint64 total() const override { return m_phrases.total(); }
    qint64 produced() const override { return m_phrases.produced(); }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    // The temporary file goes at once; the old file was never touched.
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return m_result.error; }

private:
    tarvique::ReplacingTextFile m_file;
    tarvique::EncodedPhraseGenerator m_phrases;
    QByteArray m_chunk;
    tarvique::SaveResult m_result{tarvique::SaveResult::Saved, {}};
};

#pragma once

#include "core/Export.h"
#include "core/ExportSink.h"

// Writes a run's phrases to a file as plain text: no numbers, the line end after each, the
// chosen encoding and its BOM, the old file replaced only when all was written.
class FileSink : public tarvique::RunExportSink
{
public:
    // The phrases come already encoded (tarvique::exportPhrases), with the same line end.
    FileSink(const QString &path, const QByteArray &encoding, tarvique::EncodedPhraseGenerator phrases,
             const QByteArray &byteOrderMark = {}, const QString &lineEnd = QStringLiteral("\r\n"));
    // Leaves out the phrases the verdicts turn down.
    FileSink(const QString &path, const QByteArray &encoding, tarvique::EncodedPhraseGenerator phrases,
             const QByteArray &byteOrderMark, const QString &lineEnd, tarvique::RunVerdicts verdicts);

    bool open() override;
    tarvique::ExportResult result() const override;
    qint64 total() const override { return m_phrases.total(); }
    qint64 produced() const override { return m_phrases.produced(); }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    // The temporary file goes at once; the old file was never touched.
    bool takeBack(qint64 maxCharacters) override;
    qint64 skipped() const override { return m_skipped; }

private:
    // Writes the chunk's lines the verdicts keep, with the line end between them.
    bool writeKept(QByteArrayView chunk);

    QString m_path;
    tarvique::ReplacingTextFile m_file;
    tarvique::EncodedPhraseGenerator m_phrases;
    QByteArray m_byteOrderMark;
    QString m_lineEnd;
    QByteArray m_chunk;
    std::optional<tarvique::RunVerdicts> m_verdicts;
    bool m_anyKept = false;
    qint64 m_skipped = 0;
    tarvique::SaveResult m_result{tarvique::SaveResult::Saved, {}};
};

#pragma once

#include "core/PhraseGenerator.h"
#include "core/SchemeRun.h"

#include <QPointer>

class QPlainTextEdit;

// Appends a run's numbered lines to the keyword list as new last lines. Taken back, it
// removes them again from the end, piece by piece, so the list is exactly as it was
// before the run.
class ListSink : public SchemeRun::Sink
{
public:
    ListSink(QPlainTextEdit *list, tarvique::PhraseGenerator phrases);

    // Memory the phrases will take in the list: their text, and the text box's own cost
    // per line (measured: about 140 bytes, with undo off during runs).
    // Nothing when that is beyond a qint64.
    static std::optional<qint64> bytesNeeded(const tarvique::PhraseGenerator &phrases);

    qint64 total() const override { return m_phrases.total(); }
    qint64 produced() const override { return m_phrases.produced(); }
    bool takeNext(qint64 maxCharacters) override;
    bool finish() override;
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }

private:
    QPointer<QPlainTextEdit> m_list;
    tarvique::PhraseGenerator m_phrases;
    QString m_chunk;
    int m_start;
    bool m_startsNewLine;
    bool m_first = true;
};

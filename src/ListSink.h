#pragma once

#include "core/ExportSink.h"
#include "core/PhraseGenerator.h"
#include "core/PlatformCheck.h"
#include "core/SchemeRun.h"
#include "core/Tidy.h"

#include <QPointer>
#include <QTextBlock>

#include <memory>

class QPlainTextEdit;
class QTextCursor;

// Appends a run's numbered lines to the keyword list as new last lines. Taken back, it
// removes them again from the end, piece by piece, so the list is exactly as it was
// before the run.
class ListSink : public SchemeRun::Sink
{
public:
    ListSink(QPlainTextEdit *list, tarvique::PhraseGenerator phrases);
    // Leaves out the phrases that break the rules; the others are numbered on from
    // firstNumber without a gap. The phrases come unnumbered, one a line.
    ListSink(QPlainTextEdit *list, tarvique::PhraseGenerator phrases, const tarvique::SkipRules &skip,
             qint64 firstNumber, std::optional<tarvique::RunVerdicts> verdicts);

    // Memory the phrases will take in the list: their text, and the text box's own cost
    // per line (measured: about 140 bytes, with undo off during runs).
    // Nothing when that is beyond a qint64.
    static std::optional<qint64> bytesNeeded(const tarvique::PhraseGenerator &phrases);

    qint64 total() const override { return m_phrases.total(); }
    qint64 produced() const override { return m_phrases.produced(); }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }
    qint64 skipped() const { return m_kept ? m_kept->skipped() : 0; }

private:
    void appendToList();

    QPointer<QPlainTextEdit> m_list;
    tarvique::PhraseGenerator m_phrases;
    std::optional<tarvique::KeptPhrases> m_kept;
    QString m_generated; // the phrases before the rules, when some are left out
    QString m_chunk;
    int m_start;
    bool m_startsNewLine;
    bool m_first = true;
};

// Replaces the whole keyword list with new text as one undo step, piece by piece: the old
// text is removed from the end, then the new text appended. Taken back, it undoes what it
// did, so the list is as it was.
class ListRewriteSink : public SchemeRun::Sink
{
public:
    ListRewriteSink(QPlainTextEdit *list, QString text);

    // Progress counts characters: those removed, then those inserted.
    qint64 total() const override { return m_oldLength + m_text.size(); }
    qint64 produced() const override { return m_removed + m_inserted; }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override { return true; }
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }

private:
    qint64 removeOld(QTextCursor &cursor, qint64 maxCharacters);
    qint64 appendNext(QTextCursor &cursor, qint64 maxCharacters);

    QPointer<QPlainTextEdit> m_list;
    QString m_text;
    qint64 m_oldLength;
    qint64 m_removed = 0;
    qint64 m_inserted = 0;
};

// 列表去重 in pieces: goes through the list's lines a piece at a time, then, if any phrase
// repeats, rewrites the list as a ListRewriteSink does.
class ListDedupSink : public SchemeRun::Sink
{
public:
    explicit ListDedupSink(QPlainTextEdit *list);

    qint64 total() const override;
    qint64 produced() const override;
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override { return true; }
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }

    // Lines removed and left, once the run has completed.
    const tarvique::ListDedup &result() const { return m_result; }

private:
    qint64 scan(qint64 maxCharacters);

    QPointer<QPlainTextEdit> m_list;
    qint64 m_length;
    qint64 m_scanned = 0;
    QTextBlock m_next;
    tarvique::ListDeduper m_deduper;
    tarvique::ListDedup m_result;
    bool m_scanDone = false;
    std::unique_ptr<ListRewriteSink> m_rewrite;
};

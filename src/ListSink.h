#pragma once

#include "core/GroupRun.h"
#include "core/PhraseGenerator.h"
#include "core/PlatformCheck.h"
#include "core/RunWriter.h"
#include "core/SchemeRun.h"
#include "core/Tidy.h"

#include <QPointer>
#include <QTextBlock>

#include <atomic>
#include <memory>
#include <variant>
#include <vector>

class QPlainTextEdit;
class QThread;
class QTextCursor;
class QTextDocument;
class TextBox;

// Appends a run's numbered lines to the keyword list as new last lines, as one undo step.
// Into an empty list the lines go into a new document, so that taking the run back or
// doing it again only shows the one or the other; a list with text gets them at its end,
// undone by cutting them off again. Taken back (cancelled), it removes them again, so the
// list is exactly as it was before the run, with no undo step left behind.
class ListSink : public tarvique::SchemeRun::Sink
{
public:
    ListSink(TextBox *list, tarvique::PhraseGenerator phrases);
    // Leaves out the phrases that break the rules; the others are numbered on from
    // firstNumber without a gap. The phrases come unnumbered, one a line.
    ListSink(TextBox *list, tarvique::PhraseGenerator phrases, const tarvique::SkipRules &skip,
             qint64 firstNumber, std::optional<tarvique::RunVerdicts> verdicts);
    // A combination run's phrases, numbered on from firstNumber; with rules, those breaking
    // them are left out without a gap in the numbers.
    ListSink(TextBox *list, tarvique::GroupPhrases phrases, qint64 firstNumber,
             const std::optional<tarvique::SkipRules> &skip);

    // Memory the phrases will take in the list: their text, and the text box's own cost
    // per line (measured: about 140 bytes; a run onto a list with text keeps an undo step
    // as well, about 61 bytes a line more).
    // Nothing when that is beyond a qint64.
    static std::optional<qint64> bytesNeeded(const tarvique::PhraseGenerator &phrases);
    static std::optional<qint64> bytesNeeded(qint64 phrases, std::optional<qint64> characters);

    qint64 total() const override;
    qint64 produced() const override;
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }
    qint64 skipped() const { return m_kept ? m_kept->skipped() : 0; }

private:
    using Phrases = std::variant<tarvique::PhraseGenerator, tarvique::GroupPhrases>;

    ListSink(TextBox *list, Phrases phrases);
    void appendGenerated(QString &out, qint64 maxCharacters);
    void appendNumbered(qint64 maxCharacters);
    void appendToList();

    QPointer<TextBox> m_list;
    QPointer<QTextDocument> m_document; // what the run writes into
    bool m_newDocument;
    Phrases m_phrases;
    qint64 m_nextNumber = 1; // of a combination run, numbered here
    std::optional<tarvique::KeptPhrases> m_kept;
    QString m_generated; // the phrases before the rules, when some are left out
    QString m_chunk;
    int m_start;
    bool m_startsNewLine;
    bool m_first = true;
};

// Replaces the whole text of a box with new text as one undo step: the new text goes into
// a new document piece by piece, which the box shows once it is complete (the old one is
// kept for undo). Taken back, the new document goes and the box never changed.
class ListRewriteSink : public tarvique::SchemeRun::Sink
{
public:
    ListRewriteSink(TextBox *box, QString text);
    ~ListRewriteSink() override;

    // Progress counts the characters inserted.
    qint64 total() const override { return m_text.size(); }
    qint64 produced() const override { return m_inserted; }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }

    // The lines of the new text, and those of them inserted so far.
    qint64 lineCount() const { return m_lines; }
    qint64 linesInserted() const;

private:
    QPointer<TextBox> m_box;
    std::unique_ptr<QTextDocument> m_next;
    QString m_text;
    qint64 m_inserted = 0;
    qint64 m_lines;
    qint64 m_breaksInserted = 0;
};

// Replaces the whole text of a box as ListRewriteSink does, but the new document is filled
// on a thread of its own in large pieces, which QTextDocument takes several times faster
// than the small ones a step between events allows: the run's steps only wait a moment and
// say how far it got. Taken back, the thread stops and the box never changed.
class ThreadedRewriteSink : public tarvique::SchemeRun::Sink
{
public:
    ThreadedRewriteSink(TextBox *box, QString text);
    ~ThreadedRewriteSink() override;

    // Progress counts the characters inserted.
    qint64 total() const override { return m_total; }
    qint64 produced() const override;
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }

private:
    void fill();
    void stop();

    QPointer<TextBox> m_box;
    std::unique_ptr<QTextDocument> m_next;
    QString m_text; // the thread's while it runs
    const qint64 m_total;
    QThread *const m_home;
    std::unique_ptr<QThread> m_thread;
    std::atomic<qint64> m_inserted{0};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_filled{false}; // and the document back on the window's thread
};

// 列表去重 in pieces: goes through the list's lines a piece at a time, then, if any phrase
// repeats, rewrites the list as a ListRewriteSink does. Progress counts lines: those read of
// the list, then those written of what is left.
class ListDedupSink : public tarvique::SchemeRun::Sink
{
public:
    explicit ListDedupSink(TextBox *list);

    qint64 total() const override;
    qint64 produced() const override;
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override { return !m_rewrite || m_rewrite->finish(); }
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }

    // Lines removed and left, once the run has completed.
    const tarvique::ListDedup &result() const { return m_result; }

private:
    qint64 scan(qint64 maxCharacters);

    QPointer<TextBox> m_list;
    qint64 m_lines;
    qint64 m_scanned = 0; // lines
    QTextBlock m_next;
    tarvique::ListDeduper m_deduper;
    tarvique::ListDedup m_result;
    bool m_scanDone = false;
    std::unique_ptr<ListRewriteSink> m_rewrite;
};

// Several boxes' texts replaced as ListRewriteSink does, one after the other; the boxes show
// their new texts together at the end, and taken back none of them changed.
class BoxesRewriteSink : public tarvique::SchemeRun::Sink
{
public:
    void add(TextBox *box, QString text);
    // A text that may be as long as a list gets, filled as ThreadedRewriteSink does.
    void addLong(TextBox *box, QString text);

    qint64 total() const override;
    qint64 produced() const override;
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return {}; }

private:
    std::vector<std::unique_ptr<tarvique::SchemeRun::Sink>> m_boxes;
};

// Reads boxes' plain texts a piece at a time, as toPlainText() gives them, so that a long
// list is read without stalling the window. The boxes must not change meanwhile.
class BoxTextReader : public tarvique::SchemeRun::Sink
{
public:
    explicit BoxTextReader(const QList<const QPlainTextEdit *> &boxes);

    qint64 total() const override { return m_total; }
    qint64 produced() const override { return m_read; }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override { return true; }
    bool takeBack(qint64) override { return true; }
    QString errorString() const override { return {}; }

    // The texts in the boxes' order, once the run has completed.
    const QStringList &texts() const { return m_texts; }

private:
    QList<QPointer<const QTextDocument>> m_documents;
    QStringList m_texts;
    qsizetype m_box = 0; // the box being read
    QTextBlock m_next;
    qint64 m_total = 0;
    qint64 m_read = 0;
};

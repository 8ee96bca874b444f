#pragma once

#include "core/PhraseGenerator.h"
#include "core/SchemeRun.h"

#include <QPointer>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

// Reads the secondary keywords from their box: its non-blank lines as the box's plain text
// gives them. Block by block, in pieces of about a number of characters, so a long list is
// read without stalling the window and without a copy of its whole text.
class KeywordReader
{
public:
    explicit KeywordReader(const QTextDocument *box);
    ~KeywordReader();
    KeywordReader(const KeywordReader &) = delete;
    KeywordReader &operator=(const KeywordReader &) = delete;

    // Reads lines until about maxCharacters were read (at least one), handing each keyword
    // to take; returns the characters read, or nothing once the box changed under it.
    std::optional<qint64> readNext(qint64 maxCharacters, const std::function<void(const QString &)> &take);
    bool atEnd() const { return !m_next.isValid(); }
    qint64 linesRead() const { return m_linesRead; }
    qint64 lineCount() const { return m_lineCount; }

private:
    QPointer<const QTextDocument> m_box;
    QMetaObject::Connection m_watch;
    bool m_boxChanged = false;
    qint64 m_lineCount;
    qint64 m_linesRead = 0;
    QTextBlock m_next;
};

// All of the box's keywords at once.
QStringList keywordLinesOf(const QTextDocument *box);

// Reads the keywords into a run's keyword pool as the steps of a run, with its progress
// and cancel; the box must not change meanwhile.
class KeywordPoolSink : public tarvique::SchemeRun::Sink
{
public:
    explicit KeywordPoolSink(const QTextDocument *box);

    qint64 total() const override { return m_reader.lineCount(); }
    qint64 produced() const override { return m_reader.linesRead(); }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override { return true; }
    bool takeBack(qint64) override { return true; }
    QString errorString() const override;

    void readAll();
    tarvique::KeywordPool<char16_t> takePool() { return std::move(m_pool); }

private:
    KeywordReader m_reader;
    tarvique::KeywordPool<char16_t> m_pool;
    bool m_boxChanged = false;
};

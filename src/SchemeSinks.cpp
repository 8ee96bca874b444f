/*
 * Two sinks that take a run's text in chunks: ListSink appends each chunk to the end of a text
 * box, and FileSink writes each chunk to a file and keeps any failure in m_result. Calls go take()
 * repeatedly, then finish() or abandon().
 */
#include "SchemeSinks.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

ListSink::ListSink(QPlainTextEdit *list)
    : m_list(list),
      m_start(list->document()->characterCount() - 1),
      m_startsNewLine(list->document()->lastBlock().length() == 1)
{
    // Undo steps for millions of lines would cost more memory than the lines; a run
    // is taken back with its cancel instead.
    list->document()->setUndoRedoEnabled(false);
}

bool ListSink::take(const QString &chunk)
{
    QTextCursor cursor(m_list->document());
    cursor.movePosition(QTextCursor::End);
    // Only the first chunk gets a leading line break, and only when the box's last line held text
    // when the sink was made, so the run starts on a line of its own.
    cursor.insertText(m_first && !m_startsNewLine ? QLatin1Char('\n') + chunk : chunk);
    m_first = false;
    return true;
}

bool ListSink::finish()
{
    m_list->document()->setUndoRedoEnabled(true);
    return true;
}

void ListSink::abandon()
{
    if (!m_list)
        return;
    QTextCursor added(m_list->document());
    // m_start is where the text ended before the run, so only what the run added is removed.
    added.setPosition(m_start);
    added.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    added.removeSelectedText();
    m_list->document()->setUndoRedoEnabled(true);
}

FileSink::FileSink(const QString &path, const QByteArray &encoding)
    : m_file(path, encoding)
{
}

bool FileSink::open()
{
    if (m_file.open())
        return true;
    m_result = m_file.failure();
    return false;
}

bool FileSink::take(const QString &chunk)
{
    if (m_file.write(chunk))
        return true;
    m_result = m_file.failure();
    return false;
}

bool FileSink::finish()
{
    // A closing CRLF goes in before the commit; if writing it fails, the file's failure becomes
    // the result instead.
    m_result = m_file.write(u"\r\n") ? m_file.commit() : m_file.failure();
    return m_result.outcome == tarvique::SaveResult::Saved;
}

void FileSink::abandon()
{
    m_file.discard();
}

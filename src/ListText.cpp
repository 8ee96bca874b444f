#include "ListText.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

ListTextSink::ListTextSink(QTextDocument *list)
    : m_list(list),
      m_length(list->characterCount() - 1)
{
    m_text.reserve(m_length);
}

std::optional<qint64> ListTextSink::takeNext(qint64 maxCharacters)
{
    if (!m_list)
        return std::nullopt;
    QTextCursor cursor(m_list);
    cursor.setPosition(int(m_text.size()));
    cursor.setPosition(int(std::min(m_length, m_text.size() + maxCharacters)), QTextCursor::KeepAnchor);
    // As the plain text has them: line breaks for the separators, blanks for no-break spaces.
    QString slice = cursor.selectedText();
    slice.replace(QChar::ParagraphSeparator, u'\n')
        .replace(QChar::LineSeparator, u'\n')
        .replace(QChar::Nbsp, u' ');
    m_text += slice;
    return slice.size();
}

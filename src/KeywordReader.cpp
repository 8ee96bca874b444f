#include "KeywordReader.h"

#include "core/LineList.h"

#include <limits>

using namespace tarvique;

KeywordReader::KeywordReader(const QTextDocument *box)
    : m_box(box),
      m_lineCount(box->blockCount()),
      m_next(box->begin())
{
    // Once the text changed, the block in hand may be gone.
    m_watch = QObject::connect(box, &QTextDocument::contentsChanged, box, [this] { m_boxChanged = true; });
}

KeywordReader::~KeywordReader()
{
    QObject::disconnect(m_watch);
}

std::optional<qint64> KeywordReader::readNext(qint64 maxCharacters,
                                              const std::function<void(const QString &)> &take)
{
    if (!m_box || m_boxChanged)
        return std::nullopt;
    qint64 characters = 0;
    for (; m_next.isValid() && (characters == 0 || characters < maxCharacters); m_next = m_next.next()) {
        QString text = m_next.text();
        characters += text.size() + 1;
        ++m_linesRead;
        text.replace(QChar::Nbsp, u' ');
        // The plain text turns these two into line breaks; a CR stays part of its line.
        if (text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator)) {
            text.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
            for (const QString &keyword : keywordsOf(text))
                take(keyword);
        } else if (!isBlankKeyword(text)) {
            take(text);
        }
    }
    return characters;
}

QStringList keywordLinesOf(const QTextDocument *box)
{
    QStringList keywords;
    keywords.reserve(box->blockCount());
    KeywordReader reader(box);
    reader.readNext(std::numeric_limits<qint64>::max(),
                    [&](const QString &keyword) { keywords.append(keyword); });
    return keywords;
}

KeywordPoolSink::KeywordPoolSink(const QTextDocument *box)
    : m_reader(box)
{
    // The box's characters bound the keywords'; reserving takes address space, not memory.
    m_pool.reserve(box->characterCount());
    m_pool.ends.reserve(size_t(box->blockCount()));
}

std::optional<qint64> KeywordPoolSink::takeNext(qint64 maxCharacters)
{
    const std::optional<qint64> characters = m_reader.readNext(maxCharacters, [this](const QString &keyword) {
        m_pool.append(reinterpret_cast<const char16_t *>(keyword.utf16()), keyword.size());
    });
    m_boxChanged = !characters;
    return characters;
}

QString KeywordPoolSink::errorString() const
{
    return m_boxChanged ? QStringLiteral("副关键词在读取时被修改，本次组合没有进行。") : QString();
}

void KeywordPoolSink::readAll()
{
    takeNext(std::numeric_limits<qint64>::max());
}

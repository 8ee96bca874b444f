#include "PhraseGenerator.h"

#include "NumberedLine.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tarvique {

namespace {

constexpr qint64 kMaxCount = std::numeric_limits<qint64>::max();

int decimalDigits(qint64 n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

char16_t *copy(char16_t *dst, const char16_t *src, qsizetype count)
{
    std::memcpy(dst, src, size_t(count) * sizeof(char16_t));
    return dst + count;
}

} // namespace

qint64 combinationCount(qint64 m, int k)
{
    if (k < 0 || m < k)
        return 0;
    unsigned __int128 result = 1;
    for (int i = 1; i <= k; ++i) {
        result = result * unsigned(m - k + i) / unsigned(i);
        if (result > kMaxCount)
            return kMaxCount;
    }
    return qint64(result);
}

PhraseGenerator::PhraseGenerator(const QString &mainKeyword, const QStringList &keywords,
                                 int wordsPerPhrase, qint64 firstNumber)
    : PhraseGenerator(mainKeyword, keywords, wordsPerPhrase, firstNumber, Style{})
{
}

PhraseGenerator::PhraseGenerator(const QString &mainKeyword, const QStringList &keywords,
                                 int wordsPerPhrase, qint64 firstNumber, Style style)
    : m_k(std::clamp(wordsPerPhrase, 1, kMaxWords)),
      m_style(std::move(style)),
      m_main(mainKeyword),
      m_keywordCount(keywords.size()),
      m_firstNumber(std::max<qint64>(firstNumber, 1))
{
    m_offsets.reserve(size_t(keywords.size()) + 1);
    for (const QString &keyword : keywords) {
        m_offsets.push_back(qsizetype(m_pool.size()));
        m_pool.append(reinterpret_cast<const char16_t *>(keyword.utf16()), size_t(keyword.size()));
    }
    m_offsets.push_back(qsizetype(m_pool.size()));

    m_total = combinationCount(m_keywordCount, m_k);
    if (m_total == 0)
        return;
    for (int level = 0; level < m_k; ++level)
        m_index[level] = level;
    rebuildPrefixFrom(0);

    const std::string first = std::to_string(m_firstNumber);
    m_digitCount = int(first.size());
    std::copy(first.begin(), first.end(), m_digits.begin());
}

qint64 PhraseGenerator::digitCharacters(qint64 first, qint64 count) const
{
    qint64 sum = 0;
    qint64 n = first;
    const qint64 last = first + count - 1;
    while (n <= last) {
        const int digits = decimalDigits(n);
        qint64 decadeEnd = 9;
        for (int i = 1; i < digits; ++i)
            decadeEnd = decadeEnd * 10 + 9;
        const qint64 upTo = std::min(last, decadeEnd);
        sum += (upTo - n + 1) * digits;
        n = upTo + 1;
    }
    return sum;
}

qint64 PhraseGenerator::totalLength() const
{
    if (m_total == 0)
        return 0;
    // Every keyword stands in C(m-1, k-1) of the phrases.
    const qint64 keywordChars = combinationCount(m_keywordCount - 1, m_k - 1) * qint64(m_pool.size());
    qint64 length = m_total * (m_main.size() + m_k) + keywordChars
                    + (m_total - 1) * m_style.separator.size();
    if (m_style.numbered)
        length += digitCharacters(m_firstNumber, m_total) + m_total * kNumberSeparator.size();
    return length;
}

qint64 PhraseGenerator::longestLine() const
{
    std::vector<qsizetype> lengths;
    for (qsizetype i = 0; i < m_keywordCount; ++i)
        lengths.push_back(m_offsets[size_t(i) + 1] - m_offsets[size_t(i)]);
    std::partial_sort(lengths.begin(), lengths.begin() + m_k, lengths.end(), std::greater<>());
    qint64 longest = m_main.size() + m_k + m_style.separator.size();
    for (int i = 0; i < m_k; ++i)
        longest += lengths[size_t(i)];
    if (m_style.numbered)
        longest += decimalDigits(m_firstNumber + m_total - 1) + kNumberSeparator.size();
    return longest;
}

void PhraseGenerator::rebuildPrefixFrom(int level)
{
    if (level == 0) {
        m_prefix.assign(reinterpret_cast<const char16_t *>(m_main.utf16()), size_t(m_main.size()));
        m_prefix.push_back(u' ');
    } else {
        m_prefix.resize(size_t(m_prefixEnd[level - 1]));
    }
    for (int l = level; l < m_k - 1; ++l) {
        const size_t at = size_t(m_index[l]);
        m_prefix.append(m_pool, size_t(m_offsets[at]), size_t(m_offsets[at + 1] - m_offsets[at]));
        m_prefix.push_back(u' ');
        m_prefixEnd[l] = qsizetype(m_prefix.size());
    }
}

void PhraseGenerator::advance()
{
    const int last = m_k - 1;
    if (++m_index[last] < m_keywordCount)
        return;
    int level = last - 1;
    while (level >= 0 && m_index[level] >= m_keywordCount - (m_k - level))
        --level;
    if (level < 0)
        return; // the run is complete; m_produced says so
    ++m_index[level];
    for (int l = level + 1; l < m_k; ++l)
        m_index[l] = m_index[l - 1] + 1;
    rebuildPrefixFrom(level);
}

void PhraseGenerator::incrementNumber()
{
    int i = m_digitCount - 1;
    while (i >= 0 && m_digits[i] == u'9')
        m_digits[i--] = u'0';
    if (i >= 0) {
        ++m_digits[i];
        return;
    }
    std::copy_backward(m_digits.begin(), m_digits.begin() + m_digitCount,
                       m_digits.begin() + m_digitCount + 1);
    m_digits[0] = u'1';
    ++m_digitCount;
}

char16_t *PhraseGenerator::writeLine(char16_t *dst)
{
    if (m_produced > 0)
        dst = copy(dst, reinterpret_cast<const char16_t *>(m_style.separator.utf16()),
                   m_style.separator.size());
    if (m_style.numbered) {
        dst = copy(dst, m_digits.data(), m_digitCount);
        dst = copy(dst, kNumberSeparator.utf16(), kNumberSeparator.size());
        incrementNumber();
    }
    dst = copy(dst, m_prefix.data(), qsizetype(m_prefix.size()));
    const size_t at = size_t(m_index[m_k - 1]);
    dst = copy(dst, m_pool.data() + m_offsets[at], m_offsets[at + 1] - m_offsets[at]);
    ++m_produced;
    advance();
    return dst;
}

qint64 PhraseGenerator::appendTo(QString &out, qint64 maxLines)
{
    const qint64 lines = std::min(maxLines, m_total - m_produced);
    if (lines <= 0)
        return 0;
    const qsizetype start = out.size();
    out.resize(start + qsizetype(lines * longestLine()));
    auto *begin = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *dst = begin;
    for (qint64 i = 0; i < lines; ++i)
        dst = writeLine(dst);
    out.resize(start + (dst - begin));
    return lines;
}

QString PhraseGenerator::buildAll()
{
    QString text(qsizetype(totalLength()), Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    while (!atEnd())
        dst = writeLine(dst);
    return text;
}

} // namespace tarvique

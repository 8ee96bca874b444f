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

// Lines are put together from a few short runs of characters. Copying them in fixed
// blocks, rounded up, beats a memcpy call per run; sources and targets are padded by
// one block so the overshoot stays inside memory of our own.
constexpr size_t kBlock = 8;

inline char16_t *copyRun(char16_t *dst, const char16_t *src, qsizetype count)
{
    for (qsizetype i = 0; i < count; i += qsizetype(kBlock))
        std::memcpy(dst + i, src + i, kBlock * sizeof(char16_t));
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
      m_firstNumber(std::max<qint64>(firstNumber, 1)),
      m_nextNumber(m_firstNumber)
{
    m_offsets.reserve(size_t(keywords.size()) + 1);
    for (const QString &keyword : keywords) {
        m_offsets.push_back(qsizetype(m_pool.size()));
        m_pool.append(reinterpret_cast<const char16_t *>(keyword.utf16()), size_t(keyword.size()));
    }
    m_offsets.push_back(qsizetype(m_pool.size()));
    m_pool.append(kBlock, u'\0');

    m_total = combinationCount(m_keywordCount, m_k);
    if (m_total == 0)
        return;
    for (int level = 0; level < m_k; ++level)
        m_index[level] = level;
    rebuildPrefixFrom(0);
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
    const qint64 keywordChars = combinationCount(m_keywordCount - 1, m_k - 1) * qint64(m_offsets.back());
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
    rebuildHead();
}

void PhraseGenerator::rebuildHead()
{
    m_head.assign(reinterpret_cast<const char16_t *>(m_style.separator.utf16()),
                  size_t(m_style.separator.size()));
    if (m_style.numbered) {
        const std::string digits = std::to_string(m_nextNumber);
        m_head.append(digits.begin(), digits.end());
        m_digitsEnd = qsizetype(m_head.size());
        m_head.append(kNumberSeparator.utf16(), size_t(kNumberSeparator.size()));
    }
    m_head += m_prefix;
    m_headLength = qsizetype(m_head.size());
    m_head.append(kBlock, u'\0');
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
    ++m_nextNumber;
    char16_t &lastDigit = m_head[size_t(m_digitsEnd - 1)];
    if (lastDigit != u'9') {
        ++lastDigit;
        return;
    }
    qsizetype i = m_digitsEnd - 1;
    while (i >= m_style.separator.size() && m_head[size_t(i)] == u'9')
        m_head[size_t(i--)] = u'0';
    if (i < m_style.separator.size())
        rebuildHead(); // one digit more
    else
        ++m_head[size_t(i)];
}

char16_t *PhraseGenerator::writeLines(char16_t *dst, qint64 count)
{
    const qsizetype last = m_k - 1;
    while (count > 0) {
        // Every line until the last keyword wraps shares the head; only it and the
        // number change.
        const qsizetype end = std::min<qsizetype>(m_keywordCount, m_index[last] + qsizetype(count));
        for (qsizetype at = m_index[last]; at < end; ++at) {
            const qsizetype skip = m_produced == 0 ? m_style.separator.size() : 0;
            dst = copyRun(dst, m_head.data() + skip, m_headLength - skip);
            dst = copyRun(dst, m_pool.data() + m_offsets[size_t(at)],
                          m_offsets[size_t(at) + 1] - m_offsets[size_t(at)]);
            if (m_style.numbered)
                incrementNumber();
            ++m_produced;
        }
        count -= end - m_index[last];
        m_index[last] = end - 1;
        advance();
    }
    return dst;
}

QString &PhraseGenerator::reserveTail(QString &out, qsizetype characters) const
{
    out.resize(out.size() + characters + qsizetype(kBlock));
    return out;
}

qint64 PhraseGenerator::appendTo(QString &out, qint64 maxLines)
{
    const qint64 lines = std::min(maxLines, m_total - m_produced);
    if (lines <= 0)
        return 0;
    const qsizetype start = out.size();
    auto *begin = reinterpret_cast<char16_t *>(reserveTail(out, qsizetype(lines * longestLine())).data()) + start;
    const char16_t *end = writeLines(begin, lines);
    out.resize(start + (end - begin));
    return lines;
}

QString PhraseGenerator::buildAll()
{
    QString text;
    const qsizetype length = qsizetype(totalLength());
    writeLines(reinterpret_cast<char16_t *>(reserveTail(text, length).data()), m_total - m_produced);
    text.resize(length);
    return text;
}

} // namespace tarvique

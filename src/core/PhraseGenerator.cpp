#include "core/PhraseGenerator.h"

#include "core/HugePages.h"
#include "core/NumberedLine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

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

template <typename Char>
inline Char *copyRun(Char *dst, const Char *src, qsizetype count)
{
    for (qsizetype i = 0; i < count; i += qsizetype(kBlock))
        std::memcpy(dst + i, src + i, kBlock * sizeof(Char));
    return dst + count;
}

template <typename Char>
const Char *unitsOf(const QString &text)
{
    return reinterpret_cast<const Char *>(text.utf16());
}

template <typename Char>
const Char *unitsOf(const QByteArray &text)
{
    return text.constData();
}

template <typename String>
void appendAscii(String &to, std::string_view ascii)
{
    to.append(ascii.begin(), ascii.end());
}

template <typename String>
void appendAscii(String &to, QStringView ascii)
{
    for (QChar c : ascii)
        to.push_back(typename String::value_type(c.unicode()));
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

template <typename Text>
BasicPhraseGenerator<Text>::BasicPhraseGenerator(const Text &mainKeyword, const QList<Text> &keywords,
                                                 int wordsPerPhrase, qint64 firstNumber)
    : BasicPhraseGenerator(mainKeyword, keywords, wordsPerPhrase, firstNumber, Style{})
{
}

template <typename Text>
BasicPhraseGenerator<Text>::BasicPhraseGenerator(const Text &mainKeyword, const QList<Text> &keywords,
                                                 int wordsPerPhrase, qint64 firstNumber, Style style)
    : m_k(std::clamp(wordsPerPhrase, 1, kMaxWords)),
      m_style(std::move(style)),
      m_main(mainKeyword),
      m_keywordCount(keywords.size()),
      m_firstNumber(std::max<qint64>(firstNumber, 1)),
      m_nextNumber(m_firstNumber)
{
    m_offsets.reserve(size_t(keywords.size()) + 1);
    for (const Text &keyword : keywords) {
        m_offsets.push_back(qsizetype(m_pool.size()));
        m_pool.append(unitsOf<Char>(keyword), size_t(keyword.size()));
    }
    m_offsets.push_back(qsizetype(m_pool.size()));
    m_pool.append(kBlock, Char(0));

    m_total = combinationCount(m_keywordCount, m_k);
    if (m_total == 0)
        return;
    for (int level = 0; level < m_k; ++level)
        m_index[level] = level;
    rebuildPrefixFrom(0);
}

template <typename Text>
qint64 BasicPhraseGenerator<Text>::digitCharacters(qint64 first, qint64 count) const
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

template <typename Text>
qint64 BasicPhraseGenerator<Text>::totalLength() const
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

template <typename Text>
qint64 BasicPhraseGenerator<Text>::longestLine() const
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

template <typename Text>
void BasicPhraseGenerator<Text>::rebuildPrefixFrom(int level)
{
    if (level == 0) {
        m_prefix.assign(unitsOf<Char>(m_main), size_t(m_main.size()));
        m_prefix.push_back(Char(' '));
    } else {
        m_prefix.resize(size_t(m_prefixEnd[level - 1]));
    }
    for (int l = level; l < m_k - 1; ++l) {
        const size_t at = size_t(m_index[l]);
        m_prefix.append(m_pool, size_t(m_offsets[at]), size_t(m_offsets[at + 1] - m_offsets[at]));
        m_prefix.push_back(Char(' '));
        m_prefixEnd[l] = qsizetype(m_prefix.size());
    }
    rebuildHead();
}

template <typename Text>
void BasicPhraseGenerator<Text>::rebuildHead()
{
    m_head.assign(unitsOf<Char>(m_style.separator), size_t(m_style.separator.size()));
    if (m_style.numbered) {
        appendAscii(m_head, std::to_string(m_nextNumber));
        m_digitsEnd = qsizetype(m_head.size());
        appendAscii(m_head, kNumberSeparator);
    }
    m_head += m_prefix;
    m_headLength = qsizetype(m_head.size());
    m_head.append(kBlock, Char(0));
}

template <typename Text>
void BasicPhraseGenerator<Text>::advance()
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

template <typename Text>
void BasicPhraseGenerator<Text>::incrementNumber()
{
    ++m_nextNumber;
    Char &lastDigit = m_head[size_t(m_digitsEnd - 1)];
    if (lastDigit != Char('9')) {
        ++lastDigit;
        return;
    }
    qsizetype i = m_digitsEnd - 1;
    while (i >= m_style.separator.size() && m_head[size_t(i)] == Char('9'))
        m_head[size_t(i--)] = Char('0');
    if (i < m_style.separator.size())
        rebuildHead(); // one digit more
    else
        ++m_head[size_t(i)];
}

template <typename Text>
typename BasicPhraseGenerator<Text>::Char *BasicPhraseGenerator<Text>::writeLines(Char *dst, qint64 count)
{
    const qsizetype last = m_k - 1;
    const Char *pool = m_pool.data();
    const qsizetype *offsets = m_offsets.data();
    // The run's first line has no separator before it.
    qsizetype skip = m_produced == 0 ? m_style.separator.size() : 0;
    while (count > 0) {
        // Every line until the last keyword wraps shares the head; only it and the
        // number change. Locals keep the copies from reloading members after each one.
        const qsizetype end = std::min<qsizetype>(m_keywordCount, m_index[last] + qsizetype(count));
        const Char *head = m_head.data();
        qsizetype headLength = m_headLength;
        for (qsizetype at = m_index[last]; at < end; ++at) {
            dst = copyRun(dst, head + skip, headLength - skip);
            dst = copyRun(dst, pool + offsets[at], offsets[at + 1] - offsets[at]);
            skip = 0;
            if (m_style.numbered) {
                incrementNumber();
                head = m_head.data();
                headLength = m_headLength;
            }
        }
        m_produced += end - m_index[last];
        count -= end - m_index[last];
        m_index[last] = end - 1;
        advance();
    }
    return dst;
}

template <typename Text>
typename BasicPhraseGenerator<Text>::Char *BasicPhraseGenerator<Text>::reserveTail(Text &out,
                                                                              qsizetype units) const
{
    const qsizetype start = out.size();
    out.resize(start + units + qsizetype(kBlock));
    Char *tail = reinterpret_cast<Char *>(out.data()) + start;
    adviseHugePages(tail, size_t(units) * sizeof(Char));
    return tail;
}

template <typename Text>
qint64 BasicPhraseGenerator<Text>::appendTo(Text &out, qint64 maxLines)
{
    const qint64 lines = std::min(maxLines, m_total - m_produced);
    if (lines <= 0)
        return 0;
    const qsizetype start = out.size();
    Char *begin = reserveTail(out, qsizetype(lines * longestLine()));
    const Char *end = writeLines(begin, lines);
    out.resize(start + (end - begin));
    return lines;
}

template <typename Text>
Text BasicPhraseGenerator<Text>::buildAll()
{
    Text text;
    const qsizetype length = qsizetype(totalLength());
    writeLines(reserveTail(text, length), m_total - m_produced);
    text.resize(length);
    return text;
}

template class BasicPhraseGenerator<QString>;
template class BasicPhraseGenerator<QByteArray>;

} // namespace tarvique

#include "core/PhraseGenerator.h"

#include "core/Checked.h"
#include "core/HugePages.h"
#include "core/NumberedLine.h"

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

// Characters of the numbers first .. first + count - 1, written in decimal; nothing when
// the last number itself is beyond a qint64.
Checked digitCharacters(qint64 first, qint64 count)
{
    const Checked last = Checked(first) + (Checked(count) - 1);
    if (!last.fits())
        return Checked::overflow();
    Checked sum = 0;
    qint64 decadeStart = 1; // 10^(digits - 1)
    for (int digits = 1; decadeStart <= *last.value(); ++digits) {
        const qint64 decadeEnd = decadeStart > kMaxCount / 10 ? kMaxCount : decadeStart * 10 - 1;
        const qint64 from = std::max(first, decadeStart);
        const qint64 to = std::min(*last.value(), decadeEnd);
        if (from <= to)
            sum = sum + Checked(to - from + 1) * digits;
        if (decadeEnd == kMaxCount)
            break;
        decadeStart *= 10;
    }
    return sum;
}

// The orders of k keywords: k!.
qint64 orderingsOf(int k)
{
    qint64 orderings = 1;
    for (int i = 2; i <= k; ++i)
        orderings *= i;
    return orderings;
}

// The next k-set of positions below m in lexicographic order; false after the last.
template <size_t N>
bool nextCombination(std::array<qsizetype, N> &positions, int k, qsizetype m)
{
    int level = k - 1;
    while (level >= 0 && positions[size_t(level)] == m - k + level)
        --level;
    if (level < 0)
        return false;
    ++positions[size_t(level)];
    for (int next = level + 1; next < k; ++next)
        positions[size_t(next)] = positions[size_t(next - 1)] + 1;
    return true;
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

} // namespace

template <typename Char>
void PaddedText<Char>::reserve(qsizetype count)
{
    m_units.reserve(size_t(count + kBlock));
    adviseHugePages(m_units.data(), m_units.capacity() * sizeof(Char));
}

template <typename Char>
void PaddedText<Char>::assign(const Char *units, qsizetype count)
{
    m_units.assign(units, size_t(count));
    pad();
}

template <typename Char>
void PaddedText<Char>::append(const Char *units, qsizetype count)
{
    unpad();
    m_units.append(units, size_t(count));
    pad();
}

template <typename Char>
void PaddedText<Char>::append(const PaddedText &other, qsizetype from, qsizetype count)
{
    Q_ASSERT(from >= 0 && from + count <= other.size());
    append(other.m_units.data() + from, count);
}

template <typename Char>
void PaddedText<Char>::push_back(Char unit)
{
    append(&unit, 1);
}

template <typename Char>
void PaddedText<Char>::appendAscii(QStringView ascii)
{
    unpad();
    for (QChar c : ascii)
        m_units.push_back(Char(c.unicode()));
    pad();
}

template <typename Char>
void PaddedText<Char>::truncate(qsizetype count)
{
    Q_ASSERT(count >= 0 && count <= size());
    m_units.resize(size_t(count));
    pad();
}

// Lines are put together from a few short runs of characters. Copying them in fixed
// blocks, rounded up, beats a memcpy call per run; the padding of the source and the
// room past the target keep the overshoot inside memory of our own.
template <typename Char>
Char *PaddedText<Char>::copyTo(Char *dst, qsizetype from, qsizetype count) const
{
    Q_ASSERT(from >= 0 && count >= 0 && from + count <= size());
    const Char *src = m_units.data() + from;
    for (qsizetype i = 0; i < count; i += kBlock)
        std::memcpy(dst + i, src + i, size_t(kBlock) * sizeof(Char));
    return dst + count;
}

template class PaddedText<char16_t>;
template class PaddedText<char>;

double approximateCombinationCount(qint64 m, int k)
{
    if (k < 0 || m < k)
        return 0;
    double result = 1;
    for (int i = 1; i <= k; ++i)
        result = result * double(m - k + i) / i;
    return result;
}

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

qint64 schemePhraseCount(qint64 m, int k, bool anyOrder)
{
    const qint64 sets = combinationCount(m, k);
    if (!anyOrder || sets == kMaxCount)
        return sets;
    return (Checked(sets) * orderingsOf(k)).value().value_or(kMaxCount);
}

double approximateSchemePhraseCount(qint64 m, int k, bool anyOrder)
{
    return approximateCombinationCount(m, k) * double(anyOrder ? orderingsOf(k) : 1);
}

template <typename Text>
BasicPhraseGenerator<Text>::BasicPhraseGenerator(const Text &mainKeyword, const QList<Text> &keywords,
                                                 int wordsPerPhrase, qint64 firstNumber)
    : BasicPhraseGenerator(mainKeyword, keywords, wordsPerPhrase, firstNumber, Style{})
{
}

namespace {

template <typename Text>
KeywordPool<CharOf<Text>> poolOf(const QList<Text> &keywords)
{
    KeywordPool<CharOf<Text>> pool;
    qsizetype characters = 0;
    for (const Text &keyword : keywords)
        characters += keyword.size();
    pool.reserve(characters);
    pool.ends.reserve(size_t(keywords.size()));
    for (const Text &keyword : keywords)
        pool.append(unitsOf<CharOf<Text>>(keyword), keyword.size());
    return pool;
}

PartClasses classesOf(const QString &mainKeyword, const KeywordPool<char16_t> &keywords)
{
    PartClasses classes;
    classes.mainLast = lastJoinClass(mainKeyword);
    classes.mainEmpty = mainKeyword.isEmpty();
    classes.first.reserve(size_t(keywords.count()));
    classes.last.reserve(size_t(keywords.count()));
    for (qsizetype at = 0; at < keywords.count(); ++at) {
        const QStringView keyword(keywords.unitsOf(at), keywords.lengthOf(at));
        classes.first.push_back(firstJoinClass(keyword));
        classes.last.push_back(lastJoinClass(keyword));
    }
    return classes;
}

// Encoded keywords carry no classes of their own; the caller gives them.
PartClasses classesOf(const QByteArray &, const KeywordPool<char> &)
{
    return {};
}

} // namespace

template <typename Text>
BasicPhraseGenerator<Text>::BasicPhraseGenerator(const Text &mainKeyword, const QList<Text> &keywords,
                                                 int wordsPerPhrase, qint64 firstNumber, Style style,
                                                 PartClasses classes)
    : BasicPhraseGenerator(mainKeyword, poolOf(keywords), wordsPerPhrase, firstNumber, std::move(style),
                           std::move(classes))
{
}

template <typename Text>
BasicPhraseGenerator<Text>::BasicPhraseGenerator(const Text &mainKeyword, KeywordPool<Char> keywords,
                                                 int wordsPerPhrase, qint64 firstNumber, Style style,
                                                 PartClasses classes)
    : m_k(std::clamp(wordsPerPhrase, 1, kMaxWords)),
      m_style(std::move(style)),
      m_main(mainKeyword),
      m_classes(std::move(classes)),
      m_keywords(std::move(keywords)),
      m_keywordCount(m_keywords.count()),
      m_firstNumber(std::max<qint64>(firstNumber, 1)),
      m_nextNumber(m_firstNumber),
      m_anyOrder(m_style.anyOrder && m_k > 1) // one keyword has but one order
{
    if (isSmart(m_style.join) && m_classes.first.size() != size_t(m_keywordCount))
        m_classes = classesOf(mainKeyword, m_keywords);
    Q_ASSERT(!isSmart(m_style.join) || m_classes.first.size() == size_t(m_keywordCount));
    if (m_style.join == JoinMode::Blank)
        m_joiner.push_back(Char(' '));
    else if (m_style.join == JoinMode::Custom)
        m_joiner.assign(unitsOf<Char>(m_style.custom), m_style.custom.size());

    m_total = schemePhraseCount(m_keywordCount, m_k, m_anyOrder);
    if (m_total == 0 || !totalLength())
        return; // nothing to generate, or a run that is never generated
    m_longestLine = longestLine();
    for (int level = 0; level < m_k; ++level) {
        m_index[level] = level;
        m_set[level] = level;
        m_order[level] = level;
    }
    rebuildHead();
    rebuildPrefixFrom(0);
}

template <typename Text>
qint64 BasicPhraseGenerator<Text>::fixedCharactersPerLine() const
{
    const qint64 joinLength = isSmart(m_style.join) ? 1 : m_joiner.size();
    return m_main.size() + m_k * joinLength + m_style.separator.size()
           + (m_style.numbered ? kNumberSeparator.size() : 0);
}

// The first line has no separator before it.
template <typename Text>
std::optional<qint64> BasicPhraseGenerator<Text>::totalLength() const
{
    if (m_total == 0)
        return 0;
    if (m_total == kMaxCount)
        return std::nullopt; // the count itself saturated
    // Every keyword stands in C(m-1, k-1) of the sets, and in each of their k! orders when
    // in any order.
    const Checked perKeyword =
        Checked(combinationCount(m_keywordCount - 1, m_k - 1)) * (m_anyOrder ? orderingsOf(m_k) : 1);
    Checked length = Checked(m_total) * fixedCharactersPerLine() - m_style.separator.size()
                     + perKeyword * m_keywords.text.size();
    if (m_style.numbered)
        length = length + digitCharacters(m_firstNumber, m_total);
    return length.value();
}

template <typename Text>
qint64 BasicPhraseGenerator<Text>::longestLine() const
{
    std::vector<qsizetype> lengths;
    for (qsizetype i = 0; i < m_keywordCount; ++i)
        lengths.push_back(keywordLength(i));
    std::partial_sort(lengths.begin(), lengths.begin() + m_k, lengths.end(), std::greater<>());
    qint64 longest = fixedCharactersPerLine();
    for (int i = 0; i < m_k; ++i)
        longest += lengths[size_t(i)];
    if (m_style.numbered)
        longest += decimalDigits(m_firstNumber + (m_total - 1));
    return longest;
}

template <typename Text>
JoinClass BasicPhraseGenerator<Text>::seamClassBefore(int level) const
{
    return level == 0 ? m_classes.mainLast : m_classes.last[size_t(m_index[level - 1])];
}

template <typename Text>
bool BasicPhraseGenerator<Text>::smartBlankBefore(qsizetype keyword) const
{
    return isSmart(m_style.join)
           && smartJoinNeedsBlank(m_style.join, m_lastSeam, m_classes.first[size_t(keyword)]);
}

template <typename Text>
void BasicPhraseGenerator<Text>::appendJoinBefore(int level)
{
    if (!isSmart(m_style.join))
        m_prefix.append(m_joiner, 0, m_joiner.size());
    else if (smartJoinNeedsBlank(m_style.join, seamClassBefore(level),
                                 m_classes.first[size_t(m_index[level])]))
        m_prefix.push_back(Char(' '));
}

template <typename Text>
void BasicPhraseGenerator<Text>::rebuildPrefixFrom(int level)
{
    if (level == 0)
        m_prefix.assign(unitsOf<Char>(m_main), m_main.size());
    else
        m_prefix.truncate(m_prefixEnd[level - 1]);
    for (int l = level; l < m_k - 1; ++l) {
        const qsizetype at = m_index[l];
        appendJoinBefore(l);
        m_prefix.append(m_keywords.text, m_keywords.startOf(at), keywordLength(at));
        m_prefixEnd[l] = m_prefix.size();
    }
    if (isSmart(m_style.join))
        m_lastSeam = seamClassBefore(m_k - 1);
    else
        m_prefix.append(m_joiner, 0, m_joiner.size());
    // The number before the prefix is counted up in place: it stays.
    m_head.truncate(m_prefixStart);
    m_head.append(m_prefix, 0, m_prefix.size());
}

template <typename Text>
void BasicPhraseGenerator<Text>::rebuildHead()
{
    m_head.assign(unitsOf<Char>(m_style.separator), m_style.separator.size());
    if (m_style.numbered) {
        m_head.appendAscii(QString::number(m_nextNumber));
        m_digitsEnd = m_head.size();
        m_head.appendAscii(kNumberSeparator);
    }
    m_prefixStart = m_head.size();
    m_head.append(m_prefix, 0, m_prefix.size());
}

template <typename Text>
void BasicPhraseGenerator<Text>::advance()
{
    if (m_anyOrder) {
        advanceInAnyOrder();
        return;
    }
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

// The set's next order, or the next set in its own order; the prefix is rebuilt from the
// first level whose keyword changed.
template <typename Text>
void BasicPhraseGenerator<Text>::advanceInAnyOrder()
{
    const auto orderEnd = m_order.begin() + m_k;
    if (!std::next_permutation(m_order.begin(), orderEnd) && !nextCombination(m_set, m_k, m_keywordCount))
        return; // the run is complete; m_produced says so
    const std::array<qsizetype, kMaxWords> before = m_index;
    for (int level = 0; level < m_k; ++level)
        m_index[level] = m_set[size_t(m_order[level])];
    int changed = 0;
    while (changed < m_k - 1 && m_index[changed] == before[changed])
        ++changed;
    rebuildPrefixFrom(changed);
}

template <typename Text>
void BasicPhraseGenerator<Text>::incrementNumber()
{
    if (m_nextNumber == kMaxCount)
        return; // that was the run's last line: no number follows the largest qint64
    ++m_nextNumber;
    Char &lastDigit = m_head[m_digitsEnd - 1];
    if (lastDigit != Char('9')) {
        ++lastDigit;
        return;
    }
    qsizetype i = m_digitsEnd - 1;
    while (i >= m_style.separator.size() && m_head[i] == Char('9'))
        m_head[i--] = Char('0');
    if (i < m_style.separator.size())
        rebuildHead(); // one digit more
    else
        ++m_head[i];
}

// Writes up to count lines; stops before a line that would pass the limit, unless it is the
// first one, so every call makes progress.
template <typename Text>
typename BasicPhraseGenerator<Text>::Char *BasicPhraseGenerator<Text>::writeLines(Char *dst, qint64 count,
                                                                                  const Char *limit)
{
    const Char *const start = dst;
    const qsizetype last = m_k - 1;
    // The run's first line has no separator before it.
    qsizetype skip = m_produced == 0 ? m_style.separator.size() : 0;
    while (count > 0) {
        // Every line until the last keyword wraps shares the head; only it and the
        // number change. In any order every line has a head of its own.
        const qsizetype from = m_index[last];
        const qsizetype end =
            m_anyOrder ? from + 1 : std::min<qsizetype>(m_keywordCount, from + qsizetype(count));
        qsizetype at = from;
        // Lines are checked against the limit only where the longest could pass it.
        const bool roomForAll = limit - dst >= (end - from) * m_longestLine;
        if (roomForAll && skip == 0) {
            dst = writeRow(dst, from, end);
            at = end;
        }
        for (; at < end; ++at) {
            const qsizetype length =
                m_head.size() - skip + (smartBlankBefore(at) ? 1 : 0) + keywordLength(at);
            if (!roomForAll && dst + length > limit && dst != start)
                break;
            dst = isSmart(m_style.join) ? writeLine<true>(dst, skip, at) : writeLine<false>(dst, skip, at);
            skip = 0;
            if (m_style.numbered)
                incrementNumber();
        }
        m_produced += at - from;
        count -= at - from;
        if (at < end) {
            m_index[last] = at; // the next call goes on from here
            break;
        }
        m_index[last] = end - 1;
        advance();
    }
    return dst;
}

// One line: the head (less its first `skip` characters), the smart modes' blank if the
// seam wants one, the last keyword.
// Smart says whether the run's join mode is a smart one, so the constant modes pay nothing
// for the seam.
template <typename Text>
template <bool Smart>
inline typename BasicPhraseGenerator<Text>::Char *
BasicPhraseGenerator<Text>::writeLine(Char *dst, qsizetype skip, qsizetype at)
{
    dst = m_head.copyTo(dst, skip, m_head.size() - skip);
    if constexpr (Smart) {
        if (smartBlankBefore(at))
            *dst++ = Char(' ');
    }
    return m_keywords.text.copyTo(dst, m_keywords.startOf(at), keywordLength(at));
}

// The lines of the current head for the last keywords from .. end - 1, with room for all.
// The last digit of the number is written into each line rather than counted up in the
// head, which then changes only once every ten lines.
template <typename Text>
typename BasicPhraseGenerator<Text>::Char *BasicPhraseGenerator<Text>::writeRow(Char *dst, qsizetype from,
                                                                                qsizetype end)
{
    return isSmart(m_style.join) ? writeRowAs<true>(dst, from, end) : writeRowAs<false>(dst, from, end);
}

template <typename Text>
template <bool Smart>
typename BasicPhraseGenerator<Text>::Char *BasicPhraseGenerator<Text>::writeRowAs(Char *dst, qsizetype from,
                                                                                  qsizetype end)
{
    if (!m_style.numbered) {
        for (qsizetype at = from; at < end; ++at)
            dst = writeLine<Smart>(dst, 0, at);
        return dst;
    }
    for (qsizetype at = from; at < end;) {
        const qsizetype digitAt = m_digitsEnd - 1; // moves when the number gains a digit
        const Char firstDigit = m_head[digitAt];
        const qsizetype stop = std::min<qsizetype>(end, at + (Char('9') - firstDigit) + 1);
        Char digit = firstDigit;
        for (; at < stop; ++at, ++digit) {
            Char *line = dst;
            dst = writeLine<Smart>(dst, 0, at);
            line[digitAt] = digit;
        }
        m_head[digitAt] = Char(digit - 1);
        m_nextNumber += digit - 1 - firstDigit;
        incrementNumber();
    }
    return dst;
}

template <typename Text>
typename BasicPhraseGenerator<Text>::Char *BasicPhraseGenerator<Text>::reserveTail(Text &out,
                                                                                   qsizetype units) const
{
    const qsizetype start = out.size();
    out.resize(start + units + Padded::kBlock);
    Char *tail = reinterpret_cast<Char *>(out.data()) + start;
    adviseHugePages(tail, size_t(units) * sizeof(Char));
    return tail;
}

template <typename Text>
qint64 BasicPhraseGenerator<Text>::appendTo(Text &out, qint64 maxLines, qint64 maxCharacters)
{
    const qint64 lines = std::min(maxLines, m_total - m_produced);
    if (lines <= 0 || !totalLength())
        return 0;
    // Lines past the character limit are not written, except a first one that is longer.
    const qint64 longest = m_longestLine;
    const Checked forLines = Checked(lines) * longest;
    const qint64 room = forLines.fits() ? std::min(*forLines.value(), std::max(maxCharacters, longest))
                                        : std::max(maxCharacters, longest);
    const qsizetype start = out.size();
    const qint64 before = m_produced;
    Char *begin = reserveTail(out, qsizetype(room));
    const Char *end = writeLines(begin, lines, begin + std::min(room, maxCharacters));
    Q_ASSERT(end - begin <= room);
    out.resize(start + (end - begin));
    return m_produced - before;
}

template <typename Text>
Text BasicPhraseGenerator<Text>::buildAll()
{
    Q_ASSERT(m_produced == 0);
    const std::optional<qint64> length = totalLength();
    if (!length)
        return {};
    Text text;
    Char *begin = reserveTail(text, qsizetype(*length));
    const Char *end = writeLines(begin, m_total, begin + *length);
    Q_ASSERT(atEnd() && (lengthIsExact() ? end - begin == *length : end - begin <= *length));
    text.resize(end - begin);
    return text;
}

template class BasicPhraseGenerator<QString>;
template class BasicPhraseGenerator<QByteArray>;

} // namespace tarvique

#include "core/GroupRun.h"

#include "core/Checked.h"
#include "core/HugePages.h"
#include "core/NumberedLine.h"
#include "core/Tidy.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <deque>
#include <limits>
#include <map>
#include <numeric>

namespace tarvique {

namespace {

constexpr qint64 kMaxCount = std::numeric_limits<qint64>::max();
// Tuples of word kinds the exact count goes through for one shape of a pattern; past this it
// names what the run makes at most.
constexpr qint64 kKindTuplesCounted = 1 << 16;

// Latin letters live below U+0250 and in U+1E00-1EFF; nothing else is asked its script.
QChar latinFolded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? QChar(char16_t(u + 32)) : c;
    const bool mayBeLatin = u < 0x250 || (u >= 0x1E00 && u <= 0x1EFF);
    return mayBeLatin && c.script() == QChar::Script_Latin ? c.toCaseFolded() : c;
}

// isBlank, asking Unicode's tables only about the few characters that may be spaces.
bool isBlankUnit(char16_t u)
{
    if (u < 0x80)
        return u == u' ' || u == u'\t';
    return (u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x205F) || u == 0x3000) && isBlank(u);
}

// Whether the words of a sequence from `word` on can be taken by the pattern's groups from
// `position` on, in order, leaving out only optional groups. fits(group, word) says whether a
// group holds a word.
template <typename Pattern, typename Fits>
bool canTake(const Pattern &pattern, size_t position, int word, int words, const Fits &fits)
{
    const size_t positions = pattern.groups.size();
    if (word == words) {
        for (size_t p = position; p < positions; ++p) {
            if (pattern.offset[p] == 0)
                return false;
        }
        return true;
    }
    if (positions - position < size_t(words - word))
        return false;
    if (fits(pattern.groups[position], word) && canTake(pattern, position + 1, word + 1, words, fits))
        return true;
    return pattern.offset[position] == 1 && canTake(pattern, position + 1, word, words, fits);
}

// Whether a sequence the pattern makes with these groups left out came before: an earlier
// pattern can make it, or this one can with a choice that comes first. Two choices of one
// pattern first differ at a group one leaves out and the other does not, and "left out" comes
// first: an earlier choice leaves out a group this one takes a word from, takes the same words
// before it, and can take the rest after it.
template <typename Patterns, typename Checks, typename Fits>
bool madeBeforeBy(const Patterns &patterns, size_t at, unsigned leftOut, const Checks &checks, int words,
                  const Fits &fits)
{
    for (int earlier : checks.earlier) {
        if (canTake(patterns[size_t(earlier)], 0, 0, words, fits))
            return true;
    }
    if (!checks.self)
        return false;
    const auto &pattern = patterns[at];
    int taken = 0;
    for (size_t p = 0; p < pattern.groups.size(); ++p) {
        if (leftOut & (1U << p))
            continue;
        if (pattern.offset[p] == 1 && canTake(pattern, p + 1, taken, words, fits))
            return true;
        ++taken;
    }
    return false;
}

// "12. ", without a string of its own for the number.
void appendNumber(QString &out, qint64 number)
{
    std::array<char, 20> digits{};
    const char *const end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out += QLatin1StringView(digits.data(), end - digits.data());
    out += kNumberSeparator;
}

// Characters and bytes as the filters count them.
std::pair<int, int> measureOf(QStringView text)
{
    std::pair<int, int> measure;
    for (QChar c : text) {
        if (c.isLowSurrogate())
            continue;
        ++measure.first;
        measure.second += c.unicode() < 0x80 ? 1 : 2;
    }
    return measure;
}

// isEdgeBlank for a folded unit, which the tables are seldom asked about: every blank is a
// space by now, and no other printable ASCII is one.
bool isFoldedEdgeBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || ((u < u' ' || u >= 0x80) && isEdgeBlank(c));
}

// A unit as matching sees it, before trimming and collapsing.
QChar foldedUnit(QChar c)
{
    const QChar narrow = halfWidthOf(c);
    return isBlankUnit(narrow.unicode()) ? QChar(u' ') : latinFolded(narrow);
}

} // namespace

void appendFolded(QStringView text, QString &out)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isEdgeBlank(text[from]))
        ++from;
    while (to > from && isEdgeBlank(text[to - 1]))
        --to;
    // Written in place: folding never makes a text longer.
    const qsizetype start = out.size();
    out.resize(start + (to - from));
    QChar *const begin = out.data() + start;
    QChar *at = begin;
    bool blankBefore = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = foldedUnit(text[i]);
        if (c == u' ' && blankBefore)
            continue;
        blankBefore = c == u' ';
        *at++ = c;
    }
    out.resize(start + (at - begin));
}

// ExcludeList

QStringView ExcludeList::lineAt(size_t at) const
{
    const quint32 start = at == 0 ? 0 : m_ends[at - 1];
    return QStringView(m_text.data() + start, m_ends[at] - start);
}

namespace {

quint64 hashOf(QStringView text)
{
    return ExcludeList::finishedHash(ExcludeList::hashOn(ExcludeList::kHashStart, text));
}

// The word of the small table a hash sets, and its two bits there.
size_t wordOfHash(quint64 hash, size_t words)
{
    return size_t(hash >> 40) & (words - 1);
}

quint64 bitsOfHash(quint64 hash)
{
    return (1ULL << ((hash >> 32) & 63)) | (1ULL << ((hash >> 26) & 63));
}

quint32 lineOfSlot(quint64 slot)
{
    return quint32(slot);
}

quint64 slotFor(quint64 hash, size_t line)
{
    return (hash & 0xFFFF'FFFF'0000'0000ULL) | quint64(line + 1);
}

} // namespace

ExcludeList::HashPiece ExcludeList::pieceOf(QStringView text)
{
    HashPiece piece;
    for (QChar c : text) {
        piece.hash = piece.hash * kHashBase + c.unicode();
        piece.power *= kHashBase;
    }
    return piece;
}

// Mixed so that both halves vary: the low half picks the slot, the high half is kept in it.
quint64 ExcludeList::finishedHash(quint64 state)
{
    state = (state ^ (state >> 30)) * 0xBF58476D1CE4E5B9ULL;
    state = (state ^ (state >> 27)) * 0x94D049BB133111EBULL;
    return state ^ (state >> 31);
}

size_t ExcludeList::slotOf(QStringView folded, quint64 hash) const
{
    const size_t mask = m_slots.size() - 1;
    size_t at = size_t(hash) & mask;
    while (m_slots[at] != 0
           && ((m_slots[at] ^ hash) >> 32 != 0 || lineAt(lineOfSlot(m_slots[at]) - 1) != folded))
        at = (at + 1) & mask;
    return at;
}

// Sixteen bits of the small table a line: about one text in seventy not on the list looks on.
void ExcludeList::grow()
{
    m_slots.assign(std::max<size_t>(16, m_slots.size() * 2), 0);
    adviseHugePages(m_slots.data(), m_slots.size() * sizeof(quint64));
    m_bits.assign(m_slots.size() / 8, 0);
    for (size_t line = 0; line < m_ends.size(); ++line) {
        const QStringView text = lineAt(line);
        const quint64 hash = hashOf(text);
        m_slots[slotOf(text, hash)] = slotFor(hash, line);
        m_bits[wordOfHash(hash, m_bits.size())] |= bitsOfHash(hash);
    }
}

void ExcludeList::reserve(qsizetype characters, qsizetype lines)
{
    m_text.reserve(size_t(characters));
    m_ends.reserve(size_t(lines));
    size_t slotCount = 16;
    while (slotCount < size_t(lines) * 2)
        slotCount *= 2;
    m_slots.resize(slotCount / 2); // grow() doubles it
    grow();
}

void ExcludeList::addLine(QStringView line)
{
    QString folded;
    appendFolded(line, folded);
    if (folded.isEmpty())
        return;
    if (m_slots.empty())
        grow();
    const quint64 hash = hashOf(folded);
    const size_t at = slotOf(folded, hash);
    if (m_slots[at] != 0)
        return; // a line given twice is one line
    m_text.insert(m_text.end(), folded.utf16(), folded.utf16() + folded.size());
    m_ends.push_back(quint32(m_text.size()));
    if (const size_t length = size_t(folded.size()); length < kLengthsTold)
        m_lengths[length / 64] |= 1ULL << (length % 64);
    m_slots[at] = slotFor(hash, m_ends.size() - 1);
    m_bits[wordOfHash(hash, m_bits.size())] |= bitsOfHash(hash);
    if (m_ends.size() * 2 > m_slots.size())
        grow();
}

bool ExcludeList::mayHoldLength(qsizetype length) const
{
    return !m_slots.empty()
           && (size_t(length) >= kLengthsTold || (m_lengths[size_t(length) / 64] >> (length % 64)) & 1U);
}

bool ExcludeList::holdsFolded(QStringView folded) const
{
    return holdsFolded(folded, hashOf(folded));
}

bool ExcludeList::mayHold(quint64 hash) const
{
    const quint64 bits = bitsOfHash(hash);
    return (m_bits[wordOfHash(hash, m_bits.size())] & bits) == bits;
}

void ExcludeList::prefetch(quint64 hash) const
{
    __builtin_prefetch(&m_bits[wordOfHash(hash, m_bits.size())]);
}

bool ExcludeList::holdsFolded(QStringView folded, quint64 hash) const
{
    return mayHoldLength(folded.size()) && mayHold(hash) && m_slots[slotOf(folded, hash)] != 0;
}

// WordMatcher

WordMatcher::WordMatcher(const QStringList &words)
    : m_fail{0},
      m_match{false},
      m_fromRoot(0x10000, 0)
{
    std::vector<std::vector<std::pair<char16_t, int>>> children(1);
    for (const QString &word : words) {
        QString folded;
        appendFolded(word, folded);
        if (folded.isEmpty())
            continue;
        int node = 0;
        for (QChar c : std::as_const(folded)) {
            int child = childOf(node, c.unicode());
            if (child < 0) {
                child = int(m_fail.size());
                m_fail.push_back(0);
                m_match.push_back(false);
                children.emplace_back();
                children[size_t(node)].emplace_back(c.unicode(), child);
                m_children[quint64(node) << 16 | c.unicode()] = child;
            }
            node = child;
        }
        m_match[size_t(node)] = true;
    }
    for (const auto &[unit, child] : children[0])
        m_fromRoot[unit] = child;
    // Breadth first, so every node's fallback is done before its children's.
    std::deque<int> queue;
    for (const auto &edge : children[0])
        queue.push_back(edge.second);
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto &[unit, child] : children[size_t(node)]) {
            m_fail[size_t(child)] = stepFrom(m_fail[size_t(node)], unit);
            m_match[size_t(child)] = m_match[size_t(child)] || m_match[size_t(m_fail[size_t(child)])];
            queue.push_back(child);
        }
    }
    tabulate();
}

// Worth it up to a table of a few megabytes.
void WordMatcher::tabulate()
{
    constexpr size_t kMostEntries = size_t(1) << 20;
    std::vector<char16_t> units;
    for (const auto &[key, child] : m_children)
        units.push_back(char16_t(key & 0xFFFF));
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    const size_t classes = units.size() + 1;
    if (classes * m_fail.size() > kMostEntries)
        return;
    m_classes = int(classes);
    m_classOf.assign(0x10000, 0);
    for (size_t i = 0; i < units.size(); ++i)
        m_classOf[units[i]] = quint16(i + 1);
    m_next.assign(classes * m_fail.size(), 0);
    for (size_t node = 0; node < m_fail.size(); ++node) {
        for (size_t i = 0; i < units.size(); ++i) {
            const int next = stepFrom(int(node), units[i]);
            m_next[node * classes + i + 1] = m_match[size_t(next)] ? kFound : next * int(classes);
        }
    }
}

int WordMatcher::childOf(int node, char16_t unit) const
{
    const auto found = m_children.find(quint64(node) << 16 | unit);
    return found == m_children.end() ? -1 : found->second;
}

int WordMatcher::stepFrom(int node, char16_t unit) const
{
    for (;;) {
        if (node == 0)
            return m_fromRoot[unit];
        if (const int child = childOf(node, unit); child >= 0)
            return child;
        node = m_fail[size_t(node)];
    }
}

bool WordMatcher::findsIn(QStringView folded) const
{
    return advance(0, folded) == kFound;
}

// With the table, a node is named by where its row starts.
int WordMatcher::advance(int node, QStringView folded) const
{
    if (node == kFound)
        return kFound;
    if (m_classes > 0) {
        for (QChar c : folded) {
            node = m_next[size_t(node) + m_classOf[c.unicode()]];
            if (node == kFound)
                return kFound;
        }
        return node;
    }
    for (QChar c : folded) {
        node = stepFrom(node, c.unicode());
        if (m_match[size_t(node)])
            return kFound;
    }
    return node;
}

// The run's form

bool GroupFilters::any() const
{
    return !onlyWith.isEmpty() || !without.isEmpty() || minCharacters > 0 || maxCharacters > 0 || maxBytes > 0
           || noRepeat || exclude;
}

GroupCheck checkGroupRun(const GroupRun &run)
{
    if (run.groups.isEmpty())
        return {GroupFault::NoGroups, {}};
    if (run.groups.size() > kMaxGroups)
        return {GroupFault::TooManyGroups, run.groups[kMaxGroups].name};
    QSet<QString> names;
    for (const WordGroup &group : run.groups) {
        if (names.contains(group.name))
            return {GroupFault::DuplicateName, group.name};
        names.insert(group.name);
        if (std::all_of(group.words.begin(), group.words.end(),
                        [](const QString &word) { return word.trimmed().isEmpty(); }))
            return {GroupFault::EmptyGroup, group.name};
    }
    for (const QStringList &pattern : run.patterns) {
        if (pattern.isEmpty())
            return {GroupFault::EmptyPattern, {}};
        for (const QString &name : pattern) {
            if (!names.contains(name))
                return {GroupFault::UnknownGroup, name};
        }
    }
    return {};
}

QList<QList<int>> patternIndexes(const GroupRun &run)
{
    QHash<QString, int> indexOf;
    for (int i = 0; i < run.groups.size(); ++i)
        indexOf.insert(run.groups[i].name, i);
    QList<QList<int>> patterns;
    for (const QStringList &pattern : run.patterns) {
        QList<int> indexes;
        for (const QString &name : pattern)
            indexes.append(indexOf.value(name));
        patterns.append(indexes);
    }
    if (patterns.isEmpty()) {
        QList<int> every(run.groups.size());
        std::iota(every.begin(), every.end(), 0);
        patterns.append(every);
    }
    return patterns;
}

QList<QStringList> everyOrder(const QStringList &names)
{
    std::vector<int> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    QList<QStringList> orders;
    do {
        QStringList pattern;
        for (int at : order)
            pattern.append(names[at]);
        orders.append(pattern);
    } while (std::next_permutation(order.begin(), order.end()));
    return orders;
}

// GroupPhrases

GroupPhrases::GroupPhrases(const GroupRun &run)
    : m_join(run.join),
      m_separator(constantSeparator(run.join, run.custom)),
      m_filters(run.filters)
{
    buildWords(run);
    size_t largestGroup = 0;
    for (const std::vector<int> &words : m_groupWords)
        largestGroup = std::max(largestGroup, words.size());
    m_quickSteps.resize(largestGroup);
    Checked total = 0;
    for (const QList<int> &groups : patternIndexes(run)) {
        Pattern pattern;
        Checked choices = 1;
        for (int group : groups) {
            const int offset = run.groups[group].optional ? 1 : 0;
            pattern.groups.push_back(group);
            pattern.offset.push_back(offset);
            choices = choices * Checked(qint64(m_groupWords[size_t(group)].size()) + offset);
        }
        total = total + choices;
        m_patterns.push_back(std::move(pattern));
    }
    m_total = total.value().value_or(kMaxCount);
    m_countable = total.fits();
    m_checks.resize(size_t(1) << m_patterns[0].groups.size());
    // Blank words match nothing and leave no filter.
    if (WordMatcher onlyWith(m_filters.onlyWith); !onlyWith.isEmpty())
        m_onlyWith.emplace(std::move(onlyWith));
    if (WordMatcher without(m_filters.without); !without.isEmpty())
        m_without.emplace(std::move(without));
    m_filtering = m_filters.any();
    m_folding = m_onlyWith || m_without || m_filters.exclude;
    m_foldedSeparator = foldedUnitsOf(m_separator);
    if (m_folding) {
        qsizetype longestWord = 0;
        for (const QString &word : m_words)
            longestWord = std::max(longestWord, word.size());
        m_folded.resize(kMaxGroups * (longestWord + std::max<qsizetype>(m_separator.size(), 1)));
    }
    m_separatorMeasure = measureOf(m_separator);
}

void GroupPhrases::buildWords(const GroupRun &run)
{
    QHash<QString, int> ids;
    m_groupWords.resize(size_t(run.groups.size()));
    for (int g = 0; g < run.groups.size(); ++g) {
        for (const QString &word : run.groups[g].words) {
            if (word.trimmed().isEmpty())
                continue;
            auto found = ids.find(word);
            if (found == ids.end()) {
                found = ids.insert(word, int(m_words.size()));
                m_words.push_back(word);
                m_placeIn.push_back({-1, -1, -1, -1, -1, -1});
                m_first.push_back(firstJoinClass(word));
                m_last.push_back(lastJoinClass(word));
                m_foldedWords.push_back(foldedUnitsOf(word));
                m_measures.push_back(measureOf(word));
            }
            std::array<int, kMaxGroups> &places = m_placeIn[size_t(*found)];
            if (places[size_t(g)] >= 0)
                continue; // a word given twice in a group is taken once, at its first place
            places[size_t(g)] = int(m_groupWords[size_t(g)].size());
            m_groupWords[size_t(g)].push_back(*found);
        }
    }
    for (const std::array<int, kMaxGroups> &places : m_placeIn) {
        for (size_t a = 0; a < kMaxGroups; ++a) {
            for (size_t b = 0; b < kMaxGroups; ++b)
                m_share[a][b] = m_share[a][b] || (places[a] >= 0 && places[b] >= 0);
        }
    }
}

// Every unit folded; plain when none is an edge blank, which trimming or collapsing touches.
GroupPhrases::FoldedUnits GroupPhrases::foldedUnitsOf(QStringView text)
{
    FoldedUnits folded;
    folded.plain = !text.isEmpty();
    for (QChar c : text) {
        folded.units += foldedUnit(c);
        folded.plain = folded.plain && !isEdgeBlank(c);
    }
    folded.hash = ExcludeList::pieceOf(folded.units);
    return folded;
}

// Which patterns could make a sequence of these groups' words, by the groups alone: a
// pattern with no group sharing a word with the one a word came from never makes it.
GroupPhrases::DuplicateChecks GroupPhrases::duplicateChecks(size_t at, unsigned leftOut) const
{
    const Pattern &pattern = m_patterns[at];
    std::array<int, kMaxGroups> groups{};
    int words = 0;
    for (size_t p = 0; p < pattern.groups.size(); ++p) {
        if (!(leftOut & (1U << p)))
            groups[size_t(words++)] = pattern.groups[p];
    }
    const auto fits = [&](int group, int word) {
        return m_share[size_t(group)][size_t(groups[size_t(word)])];
    };
    DuplicateChecks checks;
    for (size_t earlier = 0; earlier < at; ++earlier) {
        if (canTake(m_patterns[earlier], 0, 0, words, fits))
            checks.earlier.push_back(int(earlier));
    }
    DuplicateChecks selfOnly{.earlier = {}, .self = true};
    checks.self = madeBeforeBy(m_patterns, at, leftOut, selfOnly, words, fits);
    return checks;
}

const GroupPhrases::DuplicateChecks &GroupPhrases::checksFor(unsigned leftOut)
{
    std::optional<DuplicateChecks> &checks = m_checks[leftOut];
    if (!checks)
        checks = duplicateChecks(m_pattern, leftOut);
    return *checks;
}

// The next choice of the pattern in hand, the last group changing fastest, or the first of
// the next pattern.
void GroupPhrases::step()
{
    const Pattern &pattern = m_patterns[m_pattern];
    for (size_t p = pattern.groups.size(); p-- > 0;) {
        const int choices = int(m_groupWords[size_t(pattern.groups[p])].size()) + pattern.offset[p];
        if (++m_choice[p] < choices)
            return;
        m_choice[p] = 0;
    }
    if (++m_pattern < m_patterns.size()) {
        m_checks.assign(size_t(1) << m_patterns[m_pattern].groups.size(), std::nullopt);
    }
}

// The next choice when only the last group's word changes, the common step: the words before
// it, the groups left out and so the duplicate checks stay as they are.
bool GroupPhrases::stepLastWord()
{
    const Pattern &pattern = m_patterns[m_pattern];
    const size_t last = pattern.groups.size() - 1;
    const std::vector<int> &words = m_groupWords[size_t(pattern.groups[last])];
    const int choice = m_choice[last] + 1 - pattern.offset[last];
    if (m_length == 0 || choice <= 0 || choice >= int(words.size()))
        return false;
    ++m_choice[last];
    m_sequence[size_t(m_length - 1)] = words[size_t(choice)];
    return true;
}

// The current choice's words; false when it leaves every group out.
bool GroupPhrases::placeCurrent()
{
    const Pattern &pattern = m_patterns[m_pattern];
    unsigned leftOut = 0;
    m_length = 0;
    for (size_t p = 0; p < pattern.groups.size(); ++p) {
        const int choice = m_choice[p] - pattern.offset[p];
        if (choice < 0) {
            leftOut |= 1U << p;
            continue;
        }
        const int group = pattern.groups[p];
        m_groupOf[size_t(m_length)] = group;
        m_sequence[size_t(m_length++)] = m_groupWords[size_t(group)][size_t(choice)];
    }
    m_leftOut = leftOut;
    m_currentChecks = &checksFor(leftOut);
    return m_length > 0;
}

bool GroupPhrases::keepsCurrent()
{
    const DuplicateChecks &checks = *m_currentChecks;
    if (checks.self || !checks.earlier.empty()) {
        const auto fits = [this](int group, int word) {
            return m_placeIn[size_t(m_sequence[size_t(word)])][size_t(group)] >= 0;
        };
        if (madeBeforeBy(m_patterns, m_pattern, m_leftOut, checks, m_length, fits))
            return false;
    }
    return !m_filtering || passesFilters();
}

int GroupPhrases::sharedWords(const Sequence &before) const
{
    const int most = std::min(before.length, m_length);
    int shared = 0;
    while (shared < most && before.words[size_t(shared)] == m_sequence[size_t(shared)])
        ++shared;
    return shared;
}

bool GroupPhrases::blankBefore(int at) const
{
    return at > 0 && blankBetween(m_sequence[size_t(at - 1)], m_sequence[size_t(at)]);
}

// Only the words after those the phrase joined before shares are joined again.
void GroupPhrases::joinCurrent()
{
    const int shared = sharedWords(m_joined);
    m_phrase.resize(m_joinedEnds[size_t(shared)]);
    for (int i = shared; i < m_length; ++i) {
        if (i > 0 && !isSmart(m_join))
            m_phrase += m_separator;
        else if (blankBefore(i))
            m_phrase += u' ';
        m_phrase += m_words[size_t(m_sequence[size_t(i)])];
        m_joinedEnds[size_t(i) + 1] = m_phrase.size();
    }
    m_joined = {m_sequence, m_length};
}

// The folded form of the phrase is its joined units folded one after another: leading edge
// blanks skipped, a blank after a blank dropped, and the trailing edge blanks left out of
// what is kept. The matchers and the hash go on from where the shared words left them.
void GroupPhrases::foldFirstWords(int end)
{
    const int shared = std::min(sharedWords(m_foldedSequence), end);
    for (int i = shared; i < end; ++i) {
        m_foldSeams[size_t(i) + 1] = m_foldSeams[size_t(i)];
        foldWordOn(m_foldSeams[size_t(i) + 1], i, m_sequence[size_t(i)]);
    }
    m_foldedSequence = {m_sequence, end};
}

// Folds on a phrase's word at, with its join. Seams are changed where they lie: a copy of
// one just written back and forth would wait for the store to land.
void GroupPhrases::foldWordOn(FoldSeam &seam, int at, int word)
{
    static const FoldedUnits blank = foldedUnitsOf(u" ");
    if (at > 0 && !isSmart(m_join))
        foldOn(seam, m_foldedSeparator);
    else if (at > 0 && blankBetween(m_sequence[size_t(at - 1)], word))
        foldOn(seam, blank);
    foldOn(seam, m_foldedWords[size_t(word)]);
}

// Where the current phrase's fold ends, from the folds ahead of it.
const GroupPhrases::FoldSeam &GroupPhrases::lastWordFold()
{
    const int last = m_length - 1;
    const int group = m_groupOf[size_t(last)];
    const int place = m_placeIn[size_t(m_sequence[size_t(last)])][size_t(group)];
    if (m_ahead.group != group || place < m_ahead.from || place >= m_ahead.from + m_ahead.count
        || m_ahead.before.length != last || sharedWords(m_ahead.before) != last)
        foldAhead(last, group, place);
    return m_ahead.seams[size_t(place - m_ahead.from)];
}

// The phrases after this one that change only its last word, when it is the pattern's last
// group's, are folded with it, and the exclude list's lookups for them started. Their texts
// overwrite each other past the first words; the one a lookup compares is folded again.
void GroupPhrases::foldAhead(int last, int group, int place)
{
    foldFirstWords(last);
    const std::vector<int> &words = m_groupWords[size_t(group)];
    const bool lastGroupTaken = !(m_leftOut & (1U << (m_patterns[m_pattern].groups.size() - 1)));
    m_ahead.before = {m_sequence, last};
    m_ahead.group = group;
    m_ahead.from = place;
    m_ahead.count = lastGroupTaken ? std::min(kFoldsAhead, int(words.size()) - place) : 1;
    // A join that is the same before every word is folded once.
    const bool sameJoin = last > 0 && !isSmart(m_join);
    FoldSeam joined = m_foldSeams[size_t(last)];
    if (sameJoin)
        foldOn(joined, m_foldedSeparator);
    for (int k = 0; k < m_ahead.count; ++k) {
        FoldSeam &seam = m_ahead.seams[size_t(k)];
        const int word = words[size_t(place) + size_t(k)];
        if (sameJoin) {
            seam = joined;
            foldOn(seam, m_foldedWords[size_t(word)]);
        } else {
            seam = m_foldSeams[size_t(last)];
            foldWordOn(seam, last, word);
        }
        if (m_filters.exclude && m_filters.exclude->mayHoldLength(seam.kept))
            m_filters.exclude->prefetch(ExcludeList::finishedHash(seam.hash));
    }
}

// m_folded has room for the longest phrase: folding never lengthens a text.
void GroupPhrases::foldOn(FoldSeam &seam, const FoldedUnits &units)
{
    const qsizetype end = seam.end;
    const qsizetype kept = seam.kept;
    QChar *const text = m_folded.data();
    if (units.plain) {
        if (m_filters.exclude)
            seam.hash = ExcludeList::hashOn(
                ExcludeList::hashOn(seam.hash, QStringView(text + kept, end - kept)), units.hash);
        std::copy(units.units.cbegin(), units.units.cend(), text + seam.end);
        seam.end += units.units.size();
        seam.started = true;
        seam.blankBefore = false;
        seam.kept = seam.end;
    } else {
        for (QChar c : units.units) {
            const bool edge = isFoldedEdgeBlank(c);
            if ((!seam.started && edge) || (c == u' ' && seam.blankBefore))
                continue;
            seam.started = true;
            seam.blankBefore = c == u' ';
            text[seam.end++] = c;
            seam.kept = edge ? seam.kept : seam.end;
        }
    }
    const QStringView added(text + end, seam.end - end);
    if (m_onlyWith)
        seam.onlyWith = advanceOver(*m_onlyWith, units.onlyWith, seam.onlyWith, added, units.plain);
    if (m_without)
        seam.without = advanceOver(*m_without, units.without, seam.without, added, units.plain);
    if (m_filters.exclude && !units.plain)
        seam.hash = ExcludeList::hashOn(seam.hash, QStringView(text + kept, seam.kept - kept));
}

// A plain part adds the same units wherever it stands, so a matcher goes from a node over it
// the same way each time: the last such step is kept with it.
int GroupPhrases::advanceOver(const WordMatcher &matcher, StepMemo &memo, int node, QStringView added,
                              bool plain)
{
    if (!plain)
        return matcher.advance(node, added);
    if (memo.from != node) {
        memo.from = node;
        memo.to = matcher.advance(node, added);
    }
    return memo.to;
}

bool GroupPhrases::repeatsWord() const
{
    for (int i = 0; i < m_length; ++i) {
        for (int j = 0; j < m_length; ++j) {
            if (i != j
                && m_words[size_t(m_sequence[size_t(i)])].contains(m_words[size_t(m_sequence[size_t(j)])]))
                return true;
        }
    }
    return false;
}

bool GroupPhrases::passesFilters()
{
    if (m_filters.noRepeat && repeatsWord())
        return false;
    if (!fitsLengths())
        return false;
    if (!m_folding)
        return true;
    const FoldSeam &seam = lastWordFold();
    if ((m_onlyWith && seam.onlyWith != WordMatcher::kFound)
        || (m_without && seam.without == WordMatcher::kFound))
        return false;
    return !m_filters.exclude || !excluded(seam);
}

// Whether the exclude list holds the current phrase, folded.
bool GroupPhrases::excluded(const FoldSeam &seam)
{
    const ExcludeList &list = *m_filters.exclude;
    if (!list.mayHoldLength(seam.kept))
        return false;
    const quint64 hash = ExcludeList::finishedHash(seam.hash);
    if (!list.mayHold(hash))
        return false;
    foldFirstWords(m_length);
    return list.holdsFolded(QStringView(m_folded).first(seam.kept), hash);
}

// Counted from the words' own measures: the characters and bytes of a phrase are its parts'.
bool GroupPhrases::fitsLengths() const
{
    if (m_filters.minCharacters <= 0 && m_filters.maxCharacters <= 0 && m_filters.maxBytes <= 0)
        return true;
    qint64 characters = 0;
    qint64 bytes = 0;
    for (int i = 0; i < m_length; ++i) {
        const auto [wordCharacters, wordBytes] = m_measures[size_t(m_sequence[size_t(i)])];
        const std::pair<int, int> join = i == 0 ? std::pair(0, 0)
                                         : isSmart(m_join)
                                             ? std::pair(blankBefore(i) ? 1 : 0, blankBefore(i) ? 1 : 0)
                                             : m_separatorMeasure;
        characters += wordCharacters + join.first;
        bytes += wordBytes + join.second;
    }
    return characters >= m_filters.minCharacters
           && (m_filters.maxCharacters <= 0 || characters <= m_filters.maxCharacters)
           && (m_filters.maxBytes <= 0 || bytes <= m_filters.maxBytes);
}

std::optional<QStringView> GroupPhrases::next(qint64 stopAt)
{
    if (!nextWords(stopAt))
        return std::nullopt;
    joinCurrent();
    return QStringView(m_phrase);
}

bool GroupPhrases::nextWordsStepping(qint64 stopAt)
{
    const qint64 end = std::min(m_total, stopAt);
    while (m_countable && m_produced < end) {
        const bool placed = m_produced > 0 && stepLastWord();
        if (!placed && m_produced > 0)
            step();
        ++m_produced;
        if ((placed || placeCurrent()) && keepsCurrent()) {
            ++m_kept;
            armQuickSteps();
            return true;
        }
    }
    m_length = 0;
    return false;
}

// The phrases that differ from a kept one only in the last group's word leave out the same
// groups, so the same duplicate checks apply; where there are none, they are judged ahead:
// without filters every one is kept, with filters a batch is judged together.
void GroupPhrases::armQuickSteps()
{
    const Pattern &pattern = m_patterns[m_pattern];
    m_lastPosition = pattern.groups.size() - 1;
    const int choice = m_choice[m_lastPosition] - pattern.offset[m_lastPosition];
    if (m_currentChecks->self || !m_currentChecks->earlier.empty() || choice < 0)
        return;
    const std::vector<int> &words = m_groupWords[size_t(pattern.groups[m_lastPosition])];
    const int end = m_filtering ? std::min(int(words.size()), choice + 1 + kFoldsAhead) : int(words.size());
    int &lastWord = m_sequence[size_t(m_length - 1)];
    QuickStep *step = m_quickSteps.data();
    int choices = 0;
    for (int next = choice + 1; next < end; ++next) {
        ++choices;
        lastWord = words[size_t(next)];
        if (!m_filtering || passesFilters()) {
            *step++ = {lastWord, choices};
            choices = 0;
        }
    }
    lastWord = words[size_t(choice)];
    m_quickNext = m_quickSteps.data();
    m_quickEnd = step;
}

bool GroupPhrases::blankBetween(int left, int right) const
{
    return smartJoinNeedsBlank(m_join, m_last[size_t(left)], m_first[size_t(right)]);
}

QStringView GroupPhrases::wordOf(int group) const
{
    for (int i = 0; i < m_length; ++i) {
        if (m_groupOf[size_t(i)] == group)
            return m_words[size_t(m_sequence[size_t(i)])];
    }
    return {};
}

qint64 GroupPhrases::appendTo(QString &out, qint64 maxCharacters, QStringView separator,
                              std::optional<qint64> firstNumber)
{
    const qsizetype start = out.size();
    const qint64 stopAt = m_produced + maxCharacters;
    qint64 appended = 0;
    while (out.size() - start < maxCharacters) {
        const std::optional<QStringView> phrase = next(stopAt);
        if (!phrase)
            break;
        if (m_kept > 1)
            out += separator;
        if (firstNumber)
            appendNumber(out, *firstNumber + m_kept - 1);
        out += *phrase;
        ++appended;
    }
    return appended;
}

// The count goes by kinds of words rather than words: whether a sequence came before depends
// only on which groups hold each of its words.
std::optional<GroupCount> GroupPhrases::count() const
{
    if (!m_countable)
        return std::nullopt;
    std::vector<std::map<unsigned, qint64>> kinds(m_groupWords.size()); // per group: kind -> words
    std::vector<qint64> groupLength(m_groupWords.size(), 0);
    for (size_t g = 0; g < m_groupWords.size(); ++g) {
        for (int word : m_groupWords[g]) {
            unsigned kind = 0;
            for (size_t h = 0; h < kMaxGroups; ++h)
                kind |= m_placeIn[size_t(word)][h] >= 0 ? 1U << h : 0;
            ++kinds[g][kind];
            groupLength[g] += m_words[size_t(word)].size();
        }
    }
    const qint64 joinLength = isSmart(m_join) ? 1 : m_separator.size();
    GroupCount result;
    Checked phrases = 0;
    Checked characters = 0;
    for (size_t at = 0; at < m_patterns.size(); ++at) {
        const Pattern &pattern = m_patterns[at];
        const size_t positions = pattern.groups.size();
        for (unsigned leftOut = 0; leftOut < (1U << positions); ++leftOut) {
            std::vector<int> groups;
            bool possible = true;
            for (size_t p = 0; p < positions; ++p) {
                if (leftOut & (1U << p))
                    possible = possible && pattern.offset[p] == 1;
                else
                    groups.push_back(pattern.groups[p]);
            }
            if (!possible || groups.empty())
                continue;
            Checked choices = 1;
            for (int group : groups)
                choices = choices * Checked(qint64(m_groupWords[size_t(group)].size()));
            Checked length = choices * Checked(qint64(joinLength * qint64(groups.size() - 1) + 1));
            for (size_t i = 0; i < groups.size(); ++i) {
                Checked others = 1;
                for (size_t j = 0; j < groups.size(); ++j)
                    others = others * Checked(qint64(i == j ? 1 : m_groupWords[size_t(groups[j])].size()));
                length = length + others * Checked(groupLength[size_t(groups[i])]);
            }
            characters = characters + length;
            const DuplicateChecks checks = duplicateChecks(at, leftOut);
            if (!checks.self && checks.earlier.empty()) {
                phrases = phrases + choices;
                continue;
            }
            const std::optional<Checked> first = firstOfShape(at, leftOut, checks, groups, kinds);
            result.exact = result.exact && first.has_value();
            phrases = phrases + first.value_or(choices);
        }
    }
    if (!phrases.fits())
        return std::nullopt;
    result.phrases = *phrases.value();
    result.exact = result.exact && !m_filtering;
    result.characters = characters.value();
    return result;
}

// The phrases of one shape (a pattern with some groups left out) that come first, counted by
// the kinds of their words; nothing when there are too many kinds to go through.
std::optional<Checked> GroupPhrases::firstOfShape(size_t at, unsigned leftOut, const DuplicateChecks &checks,
                                                  const std::vector<int> &groups,
                                                  const std::vector<std::map<unsigned, qint64>> &kinds) const
{
    qint64 tuples = 1;
    for (int group : groups) {
        tuples *= qint64(kinds[size_t(group)].size());
        if (tuples > kKindTuplesCounted)
            return std::nullopt;
    }
    const int words = int(groups.size());
    std::vector<std::map<unsigned, qint64>::const_iterator> kindAt;
    kindAt.reserve(groups.size());
    for (int group : groups)
        kindAt.push_back(kinds[size_t(group)].begin());
    const auto fits = [&](int group, int word) { return (kindAt[size_t(word)]->first >> group) & 1U; };
    Checked first = 0;
    for (;;) {
        if (!madeBeforeBy(m_patterns, at, leftOut, checks, words, fits)) {
            Checked product = 1;
            for (const auto &kind : kindAt)
                product = product * Checked(kind->second);
            first = first + product;
        }
        int w = words - 1;
        for (; w >= 0; --w) {
            if (++kindAt[size_t(w)] != kinds[size_t(groups[size_t(w)])].end())
                break;
            kindAt[size_t(w)] = kinds[size_t(groups[size_t(w)])].begin();
        }
        if (w < 0)
            return first;
    }
}

std::optional<GroupCount> countGroupPhrases(const GroupRun &run)
{
    return GroupPhrases(run).count();
}

} // namespace tarvique

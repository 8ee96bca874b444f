#pragma once

#include "core/Checked.h"
#include "core/Joining.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarvique {

// A combination run takes words from up to this many groups.
inline constexpr int kMaxGroups = 6;

// One word list of a combination (地域, 产品 ...): a phrase takes one word of it, or, when the
// group is optional, may leave it out.
struct WordGroup {
    QString name;
    QStringList words; // the non-blank lines, in list order
    bool optional = false;
};

// A text as matching sees it, the way tidying would leave it: blanks and U+200B/U+FEFF trimmed
// at the ends, inner blanks one blank, full-width letters, digits and U+3000 half width, Latin
// letters in one case. Appended to out.
void appendFolded(QStringView text, QString &out);

// The lines of a list of keywords already in the account (排除已有关键词), each folded once and
// hashed: one copy of their text and an index each, however many lines.
class ExcludeList
{
public:
    // Room for about this many characters and lines, so that filling it never moves them.
    void reserve(qsizetype characters, qsizetype lines);
    void addLine(QStringView line);
    qsizetype size() const { return qsizetype(m_ends.size()); }
    // Whether a folded text is one of the lines.
    bool holdsFolded(QStringView folded) const;
    // The same for a text whose hash is known: finishedHash(hashOn(kHashStart, folded)).
    bool holdsFolded(QStringView folded, quint64 hash) const;

    // The hash lines are filed under, taken a piece at a time so that a phrase's can go on
    // from its first words': hashOn(hashOn(s, a), b) is hashOn(s, a + b). A polynomial, so
    // that a piece hashed once goes onto any state in one step: hashOn(s, pieceOf(b)).
    static constexpr quint64 kHashStart = 0xCBF29CE484222325ULL;
    static constexpr quint64 kHashBase = 0x9E3779B97F4A7C15ULL;
    struct HashPiece {
        quint64 hash = 0;  // hashOn(0, piece)
        quint64 power = 1; // kHashBase to the piece's length
    };
    static quint64 hashOn(quint64 state, QStringView text)
    {
        for (QChar c : text)
            state = state * kHashBase + c.unicode();
        return state;
    }
    static quint64 hashOn(quint64 state, HashPiece piece) { return state * piece.power + piece.hash; }
    static HashPiece pieceOf(QStringView text);
    static quint64 finishedHash(quint64 state);
    // False when no line is this long (in UTF-16 units): most texts are ruled out so, without
    // a look into the large tables.
    bool mayHoldLength(qsizetype length) const;
    // Whether a text of a length mayHoldLength() allows and this hash may be a line: false
    // for most texts that are not, true for every one that is.
    bool mayHold(quint64 hash) const;
    // Starts bringing in the part of the tables mayHold() reads, so that the lookups of many
    // texts wait for memory together rather than one after another.
    void prefetch(quint64 hash) const;

private:
    QStringView lineAt(size_t at) const;
    size_t slotOf(QStringView folded, quint64 hash) const;
    void grow();

    std::vector<char16_t> m_text;
    std::vector<quint32> m_ends; // line i ends at m_ends[i], and starts where i - 1 ends
    // Open addressing: a line's number + 1 in the low half, 0 for none, and the high half of its
    // hash, so that a text not on the list is seldom compared with one that is.
    std::vector<quint64> m_slots;
    // Two bits of each line's hash in one word of a small table, which a text not on the list
    // mostly misses without reaching into the large one.
    std::vector<quint64> m_bits;
    static constexpr size_t kLengthsTold = 1024; // longer lines are not told apart by length
    std::array<quint64, kLengthsTold / 64> m_lengths{};
};

// Finds any of many words in a folded text in one pass over it (Aho–Corasick).
class WordMatcher
{
public:
    explicit WordMatcher(const QStringList &words);
    bool isEmpty() const { return m_fail.size() <= 1; }
    bool findsIn(QStringView folded) const;
    // Goes on from a node over more of a text (node 0 at its start); kFound once a word was
    // found in what was read, which it stays. Nodes are the matcher's own numbers.
    static constexpr int kFound = -1;
    int advance(int node, QStringView folded) const;

private:
    int childOf(int node, char16_t unit) const;
    int stepFrom(int node, char16_t unit) const;
    void tabulate();

    // Where the words are few, every step looked up in one table: the node times the number of
    // classes, plus the class of the unit (each unit of the words a class, all others class 0),
    // gives the next node times the number of classes, or kFound.
    std::vector<quint16> m_classOf;
    int m_classes = 0;
    std::vector<int> m_next;

    std::vector<int> m_fail;
    std::vector<bool> m_match;                   // a word ends here, or at a node it falls back to
    std::unordered_map<quint64, int> m_children; // (node << 16 | unit) -> node
    std::vector<int> m_fromRoot;                 // every UTF-16 unit's step from the root
};

// What drops a phrase once it is joined; each left at its default does nothing.
struct GroupFilters {
    QStringList onlyWith;  // 包含: keep a phrase holding at least one of them
    QStringList without;   // 不包含: drop a phrase holding any of them
    int minCharacters = 0; // characters are code points; 0: no limit
    int maxCharacters = 0;
    int maxBytes = 0;      // as Baidu counts: a character beyond ASCII is two bytes; 0: no limit
    bool noRepeat = false; // 去掉重复词: drop a phrase in which one word contains another
    std::shared_ptr<const ExcludeList> exclude; // 排除已有关键词

    bool any() const;
};

// A combination run: the groups, the orders they are combined in, the join, the filters.
// Every front end fills this one form.
struct GroupRun {
    QList<WordGroup> groups;
    // Each a list of group names; none means every group once, in the order given.
    QList<QStringList> patterns;
    JoinMode join = JoinMode::Blank;
    QString custom;
    GroupFilters filters;
};

enum class GroupFault {
    None,
    NoGroups,
    TooManyGroups, // name: the first group past the sixth
    EmptyGroup,    // name: the group without words
    DuplicateName, // name: the name given twice
    UnknownGroup,  // name: a pattern's name no group has
    EmptyPattern,
};

struct GroupCheck {
    GroupFault fault = GroupFault::None;
    QString name;
    bool ok() const { return fault == GroupFault::None; }
};

GroupCheck checkGroupRun(const GroupRun &run);

// The patterns as group numbers (the default one when none is given); only for a run that
// checks out.
QList<QList<int>> patternIndexes(const GroupRun &run);

// Every order of some groups (全部顺序), the first in the order given.
QList<QStringList> everyOrder(const QStringList &names);

// What a run comes to. Without filters the count is exact: every phrase once, duplicates
// counted once. With filters it is what the run makes at most (exact is false).
struct GroupCount {
    qint64 phrases = 0;
    bool exact = true;
    // The characters of those phrases with a line break after each, at most; nothing when
    // past a qint64.
    std::optional<qint64> characters;
};

// Nothing when the run is beyond counting (past a qint64), which is never generated.
std::optional<GroupCount> countGroupPhrases(const GroupRun &run);

// The phrases of a combination run, in order: pattern after pattern, each the Cartesian
// product of its groups with the leftmost changing slowest and an optional group's "left out"
// before its first word. A phrase is written once, at its first place.
//
// "The same phrase" means the same sequence of words, not the same joined string: with the
// join 无, 北京 + 鲜花速递 and 北京鲜花 + 速递 are two phrases, both written. Whether a
// sequence came earlier is decided from the groups' words alone (could an earlier pattern,
// or an earlier choice of this one, have made it?), so nothing written is kept.
class GroupPhrases
{
public:
    // The run must check out (checkGroupRun).
    explicit GroupPhrases(const GroupRun &run);

    // Every pattern's choices, leave-outs included: what produced() counts up to.
    qint64 total() const { return m_total; }
    qint64 produced() const { return m_produced; }
    qint64 kept() const { return m_kept; }
    bool atEnd() const { return m_produced >= m_total; }

    // The next phrase kept, or nothing at the end; the view lives until the next call. With
    // stopAt, nothing as well once produced() reaches it without a phrase kept (atEnd() tells
    // which), so that a step of a run that filters out nearly everything still ends soon.
    static constexpr qint64 kNoStop = std::numeric_limits<qint64>::max();
    std::optional<QStringView> next(qint64 stopAt = kNoStop);
    // The same phrase as its words, not joined, for a writer that holds them encoded: the
    // phrase's wordAt(0 .. length() - 1), numbers into words().
    bool nextWords(qint64 stopAt = kNoStop)
    {
        if (m_quickNext == m_quickEnd)
            return nextWordsStepping(stopAt);
        // The last group's next word kept, already judged.
        const QuickStep step = *m_quickNext++;
        m_choice[m_lastPosition] += step.choices;
        m_sequence[size_t(m_length - 1)] = step.word;
        m_produced += step.choices;
        ++m_kept;
        return true;
    }
    int length() const { return m_length; }
    // Filters judge the last group's words this many at a time.
    static constexpr int kFoldsAhead = 16;
    int wordAt(int at) const { return m_sequence[size_t(at)]; }
    const std::vector<QString> &words() const { return m_words; }
    JoinMode join() const { return m_join; }
    const QString &separator() const { return m_separator; }
    // Whether a smart join puts a blank between two words.
    bool blankBetween(int left, int right) const;
    // The word the phrase next() or nextWords() gave last takes from a group; empty when it
    // has none.
    QStringView wordOf(int group) const;

    // The next kept phrases, with separator between lines (none before the run's first),
    // until about maxCharacters are appended or as many phrases were made, kept or not; each
    // numbered ("12. ") when firstNumber is given, the run's first phrase with it. Returns the
    // phrases appended.
    qint64 appendTo(QString &out, qint64 maxCharacters, QStringView separator = u"\n",
                    std::optional<qint64> firstNumber = std::nullopt);

    // What the whole run comes to (countGroupPhrases); nothing when beyond counting.
    std::optional<GroupCount> count() const;

private:
    struct Pattern {
        std::vector<int> groups;
        std::vector<int> offset; // 1 for an optional group: its "left out" comes first
    };
    // Which earlier patterns could have made a sequence of this shape, and whether an earlier
    // choice of its own pattern could.
    struct DuplicateChecks {
        std::vector<int> earlier;
        bool self = false;
    };

    void buildWords(const GroupRun &run);
    DuplicateChecks duplicateChecks(size_t pattern, unsigned leftOut) const;
    std::optional<Checked> firstOfShape(size_t pattern, unsigned leftOut, const DuplicateChecks &checks,
                                        const std::vector<int> &groups,
                                        const std::vector<std::map<unsigned, qint64>> &kinds) const;
    // A matcher's last step over a plain part: from a node to another (or kFound).
    struct StepMemo {
        int from = -2; // no node
        int to = 0;
    };
    // A word (or the separator) as matching sees its units, one by one: made half width, any
    // blank a blank, Latin in one case; trimming and collapsing are left to the phrase.
    // Plain: it holds no edge blank, so its units go into the phrase's folded form as they are.
    struct FoldedUnits {
        QString units;
        bool plain = false;
        ExcludeList::HashPiece hash; // of the units, for a plain part
        mutable StepMemo onlyWith;
        mutable StepMemo without;
    };
    // Where the folded form of a phrase (m_folded) stands after some of its words.
    struct FoldSeam {
        qsizetype end = 0;
        qsizetype kept = 0; // up to its last unit that is no edge blank: what trimming keeps
        quint64 hash = ExcludeList::kHashStart; // of the part kept
        int onlyWith = 0;                       // the matchers' nodes
        int without = 0;
        bool started = false; // past the leading edge blanks
        bool blankBefore = false;
    };
    // The words whose joined text or folded form is in hand.
    struct Sequence {
        std::array<int, kMaxGroups> words{};
        int length = 0;
    };
    // The folded forms of phrases that differ only in their last word, taken from one group
    // from a place in it on: where each phrase's fold ends, its text aside.
    struct FoldsAhead {
        Sequence before; // the words before the last
        int group = -1;
        int from = 0;
        int count = 0;
        std::array<FoldSeam, kFoldsAhead> seams{};
    };

    static FoldedUnits foldedUnitsOf(QStringView text);
    bool nextWordsStepping(qint64 stopAt);
    void armQuickSteps();
    void step();
    bool stepLastWord();
    bool placeCurrent();
    bool keepsCurrent();
    const DuplicateChecks &checksFor(unsigned leftOut);
    bool passesFilters();
    bool excluded(const FoldSeam &seam);
    bool fitsLengths() const;
    int sharedWords(const Sequence &before) const;
    // Whether a smart join puts a blank before the current phrase's word at.
    bool blankBefore(int at) const;
    void joinCurrent();
    void foldFirstWords(int end);
    void foldWordOn(FoldSeam &seam, int at, int word);
    const FoldSeam &lastWordFold();
    void foldAhead(int last, int group, int place);
    void foldOn(FoldSeam &seam, const FoldedUnits &units);
    static int advanceOver(const WordMatcher &matcher, StepMemo &memo, int node, QStringView added,
                           bool plain);
    bool repeatsWord() const;

    std::vector<QString> m_words;                       // every distinct word once
    std::vector<std::array<int, kMaxGroups>> m_placeIn; // a word's place in each group, or -1
    std::vector<std::vector<int>> m_groupWords;         // the words of each group, in order
    std::vector<JoinClass> m_first, m_last;             // the smart joins' seams, per word
    std::vector<FoldedUnits> m_foldedWords;
    FoldedUnits m_foldedSeparator;
    std::vector<std::pair<int, int>> m_measures; // each word's characters and bytes, as filters count
    std::pair<int, int> m_separatorMeasure;
    std::array<std::array<bool, kMaxGroups>, kMaxGroups> m_share{}; // groups with a word in common
    std::vector<Pattern> m_patterns;
    JoinMode m_join;
    QString m_separator;
    GroupFilters m_filters;
    std::optional<WordMatcher> m_onlyWith;
    std::optional<WordMatcher> m_without;

    bool m_filtering = false;
    bool m_countable = true; // the choices fit a qint64
    qint64 m_total = 0;
    qint64 m_produced = 0;
    qint64 m_kept = 0;
    size_t m_pattern = 0;
    std::array<int, kMaxGroups> m_choice{};
    unsigned m_leftOut = 0;                           // the positions the current choice leaves out
    const DuplicateChecks *m_currentChecks = nullptr; // and what they call for
    // Phrases that differ from the current one only in the last group's word and are known to
    // be kept: the word, and the choices it is on from the one before.
    struct QuickStep {
        int word = 0;
        int choices = 0;
    };
    std::vector<QuickStep> m_quickSteps;
    const QuickStep *m_quickNext = nullptr;
    const QuickStep *m_quickEnd = nullptr;
    size_t m_lastPosition = 0;                            // that group's position in the pattern
    std::vector<std::optional<DuplicateChecks>> m_checks; // of the pattern in hand, by left-out set
    std::array<int, kMaxGroups> m_sequence{};             // the current phrase's words
    std::array<int, kMaxGroups> m_groupOf{};              // and the groups they come from
    int m_length = 0;
    // The last phrase joined and the last folded, with where each word's part ends in them,
    // so that the next phrase redoes only its words after those they share.
    QString m_phrase;
    Sequence m_joined;
    std::array<qsizetype, kMaxGroups + 1> m_joinedEnds{};
    QString m_folded;
    Sequence m_foldedSequence;
    std::array<FoldSeam, kMaxGroups + 1> m_foldSeams{};
    FoldsAhead m_ahead;
    bool m_folding = false; // a filter looks at the folded form
};

} // namespace tarvique

#pragma once

#include "core/Joining.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tarvique {

// Number of k-element sets out of m, saturated at the largest qint64.
qint64 combinationCount(qint64 m, int k);

// The same count in floating point, for telling the user about counts beyond any qint64.
double approximateCombinationCount(qint64 m, int k);

// The phrases of a scheme run of k keywords out of m: one per k-set, or k! per set when the
// keywords come in any order. Saturated at the largest qint64; every count of a scheme run
// is this one.
qint64 schemePhraseCount(qint64 m, int k, bool anyOrder);
double approximateSchemePhraseCount(qint64 m, int k, bool anyOrder);

inline constexpr qint64 kNoCharacterLimit = std::numeric_limits<qint64>::max();

// Text that lines are copied from in fixed blocks (see copyTo): it always keeps one block
// of zeros past its end, so a block that overshoots a run stays inside its own memory.
// Every source of a line is one of these; nothing else can be copied from.
template <typename Char>
class PaddedText
{
public:
    static constexpr qsizetype kBlock = 8;

    PaddedText() { pad(); }

    qsizetype size() const { return qsizetype(m_units.size()) - kBlock; }
    Char &operator[](qsizetype at) { return m_units[size_t(at)]; }
    const Char *data() const { return m_units.data(); }

    // Room for this many units, asking for huge pages when that is a lot.
    void reserve(qsizetype count);
    void assign(const Char *units, qsizetype count);
    void append(const Char *units, qsizetype count);
    void append(const PaddedText &other, qsizetype from, qsizetype count);
    void push_back(Char unit);
    void appendAscii(QStringView ascii);
    void truncate(qsizetype count);

    // Copies count units from position `from` to dst, which must have one block of room
    // past dst + count; returns dst + count.
    Char *copyTo(Char *dst, qsizetype from, qsizetype count) const;

private:
    void unpad() { m_units.resize(m_units.size() - kBlock); }
    void pad() { m_units.append(size_t(kBlock), Char(0)); }

    std::basic_string<Char> m_units;
};

// The character type a text's generator copies: UTF-16 units or encoded bytes.
template <typename Text>
using CharOf = std::conditional_t<std::is_same_v<Text, QString>, char16_t, char>;

// A run's keywords back to back, as its engine holds them. Filled one keyword at a time,
// so a caller can read a long list in pieces and hand it over without another copy.
template <typename Char>
struct KeywordPool {
    PaddedText<Char> text;
    std::vector<qsizetype> ends; // keyword i ends at ends[i], and starts where i - 1 ends

    void reserve(qsizetype characters) { text.reserve(characters); }
    void append(const Char *units, qsizetype count)
    {
        text.append(units, count);
        ends.push_back(text.size());
    }
    qsizetype count() const { return qsizetype(ends.size()); }
    qsizetype startOf(qsizetype at) const { return at == 0 ? 0 : ends[size_t(at) - 1]; }
    qsizetype lengthOf(qsizetype at) const { return ends[size_t(at)] - startOf(at); }
    const Char *unitsOf(qsizetype at) const { return text.data() + startOf(at); }
};

// Builds the phrases "main kw1 .. kwk" for every k-set of keyword positions, in
// lexicographic order of the positions, optionally numbered from a first number. In any
// order, each set's phrases follow one another in every order of its positions, in
// lexicographic order of those orders (the set's own order first).
// Lines are written separated by a separator (none before the first line of the run),
// in chunks or whole, straight into preallocated memory.
// Text is a QString, or a QByteArray of text in an ASCII-compatible encoding whose
// pieces join as their text does (the code sets of locales are such).
template <typename Text>
class BasicPhraseGenerator
{
public:
    static constexpr int kMaxWords = 4;

    // Set by name: Style{.numbered = false, .separator = ...}.
    struct Style {
        bool numbered = true;
        Text separator = Text("\n"); // between lines
        JoinMode join = JoinMode::Blank;
        Text custom; // between parts, in the custom mode
        bool anyOrder = false;
    };

    // The smart join modes need the classes of the parts' seams; a QString generator
    // works them out itself when none are given, an encoded one must be given them.
    BasicPhraseGenerator(const Text &mainKeyword, const QList<Text> &keywords, int wordsPerPhrase,
                         qint64 firstNumber, Style style, PartClasses classes = {});
    BasicPhraseGenerator(const Text &mainKeyword, KeywordPool<CharOf<Text>> keywords, int wordsPerPhrase,
                         qint64 firstNumber, Style style, PartClasses classes = {});
    BasicPhraseGenerator(const Text &mainKeyword, const QList<Text> &keywords, int wordsPerPhrase,
                         qint64 firstNumber = 1);

    const KeywordPool<CharOf<Text>> &keywords() const { return m_keywords; }
    qint64 total() const { return m_total; }
    qint64 produced() const { return m_produced; }
    bool atEnd() const { return m_produced >= m_total; }

    // Characters of the whole run's text, separators included; nothing when the run's
    // line count or length is beyond what a qint64 holds. A run is only ever generated
    // when this has a value. In the smart join modes it counts a blank at every seam: the
    // text may be shorter (lengthIsExact() is false).
    std::optional<qint64> totalLength() const;
    bool lengthIsExact() const { return !isSmart(m_style.join); }

    // Appends the next lines to out: at most maxLines, and no more than maxCharacters
    // unless a single line is longer. Returns how many lines it wrote; reserves only
    // what those lines can take.
    qint64 appendTo(Text &out, qint64 maxLines, qint64 maxCharacters = kNoCharacterLimit);

    // The whole run's text in one string (of totalLength() characters where that is exact).
    Text buildAll();

private:
    using Char = CharOf<Text>;
    using Padded = PaddedText<Char>;

    // Characters every line has whatever its keywords and number: the main keyword, the
    // joins before the keywords (a blank each in the smart modes, at most), the separator,
    // and ". " when numbered.
    qint64 fixedCharactersPerLine() const;
    qint64 longestLine() const;
    qint64 keywordLength(qsizetype at) const { return m_keywords.lengthOf(at); }
    // The left side of the seam before the keyword at a level: the main keyword's end or
    // the previous keyword's.
    JoinClass seamClassBefore(int level) const;
    void appendJoinBefore(int level);
    bool smartBlankBefore(qsizetype keyword) const;
    void rebuildPrefixFrom(int level);
    void rebuildHead();
    void advance();
    void advanceInAnyOrder();
    void incrementNumber();
    Char *writeLines(Char *dst, qint64 count, const Char *limit);
    Char *writeRow(Char *dst, qsizetype from, qsizetype end);
    template <bool Smart>
    Char *writeRowAs(Char *dst, qsizetype from, qsizetype end);
    template <bool Smart>
    Char *writeLine(Char *dst, qsizetype skip, qsizetype at);
    Char *reserveTail(Text &out, qsizetype characters) const;

    int m_k;
    Style m_style;
    Text m_main;
    Padded m_joiner;       // between parts in the constant modes
    PartClasses m_classes; // the smart modes' seams
    KeywordPool<Char> m_keywords;
    qsizetype m_keywordCount = 0;
    qint64 m_firstNumber;
    qint64 m_nextNumber;
    qint64 m_total = 0;
    qint64 m_produced = 0;
    qint64 m_longestLine = 0; // with its separator and number

    bool m_anyOrder = false;                    // and more than one keyword a phrase
    std::array<qsizetype, kMaxWords> m_index{}; // the keyword at each level of the phrase
    // In any order: the set of positions, and which of them stands at each level.
    std::array<qsizetype, kMaxWords> m_set{};
    std::array<int, kMaxWords> m_order{};
    std::array<qsizetype, kMaxWords> m_prefixEnd{}; // prefix length after each level's keyword
    // "main kw1 .. kw(k-1)", with the join before the last keyword in the constant modes
    // (the smart modes decide that one per line).
    Padded m_prefix;
    JoinClass m_lastSeam = JoinClass::Other; // left of the last keyword, in the smart modes
    // What every line of the current prefix starts with: separator, number, ". ", prefix.
    // The number's digits are counted up in place.
    Padded m_head;
    qsizetype m_digitsEnd = 0;
    qsizetype m_prefixStart = 0; // where the prefix starts in the head
};

using PhraseGenerator = BasicPhraseGenerator<QString>;
using EncodedPhraseGenerator = BasicPhraseGenerator<QByteArray>;

extern template class BasicPhraseGenerator<QString>;
extern template class BasicPhraseGenerator<QByteArray>;

} // namespace tarvique

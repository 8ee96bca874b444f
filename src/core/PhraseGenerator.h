#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <string>
#include <vector>

namespace tarvique {

// Number of k-element sets out of m, saturated at the largest qint64.
qint64 combinationCount(qint64 m, int k);

// Builds the phrases "main kw1 .. kwk" for every k-set of keyword positions, in
// lexicographic order of the positions, optionally numbered from a first number.
// Lines are written separated by a separator (none before the first line of the run),
// in chunks or whole, straight into preallocated memory.
class PhraseGenerator
{
public:
    static constexpr int kMaxWords = 4;

    struct Style {
        bool numbered = true;
        QString separator = QStringLiteral("\n");
    };

    PhraseGenerator(const QString &mainKeyword, const QStringList &keywords, int wordsPerPhrase,
                    qint64 firstNumber, Style style);
    PhraseGenerator(const QString &mainKeyword, const QStringList &keywords, int wordsPerPhrase,
                    qint64 firstNumber = 1);

    qint64 total() const { return m_total; }
    qint64 produced() const { return m_produced; }
    bool atEnd() const { return m_produced >= m_total; }

    // Characters of the whole run's text, separators included.
    qint64 totalLength() const;

    // Appends the next lines (at most maxLines) to out; returns how many it wrote.
    qint64 appendTo(QString &out, qint64 maxLines);

    // The whole run's text in one string of exactly totalLength() characters.
    QString buildAll();

private:
    qint64 longestLine() const;
    qint64 digitCharacters(qint64 first, qint64 count) const;
    void rebuildPrefixFrom(int level);
    void rebuildHead();
    void advance();
    void incrementNumber();
    char16_t *writeLines(char16_t *dst, qint64 count);
    QString &reserveTail(QString &out, qsizetype characters) const;

    int m_k;
    Style m_style;
    QString m_main;
    std::u16string m_pool;            // all keywords back to back, padded for block copies
    std::vector<qsizetype> m_offsets; // keyword i is m_pool[m_offsets[i], m_offsets[i + 1])
    qsizetype m_keywordCount = 0;
    qint64 m_firstNumber;
    qint64 m_nextNumber;
    qint64 m_total = 0;
    qint64 m_produced = 0;

    std::array<qsizetype, kMaxWords> m_index{};
    std::array<qsizetype, kMaxWords> m_prefixEnd{}; // prefix length after each level
    std::u16string m_prefix;                        // "main kw1 .. kw(k-1) "
    // What every line of the current prefix starts with: separator, number, ". ", prefix.
    // The number's digits are counted up in place.
    std::u16string m_head;
    qsizetype m_headLength = 0;
    qsizetype m_digitsEnd = 0;
};

} // namespace tarvique

#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tarvique {

// What tidying the secondary keywords changed, line by line, for the user to read.
struct TidyReport {
    int trimmed = 0;      // lines that lost blanks at either end
    int collapsed = 0;    // lines whose inner runs of blanks became one
    int halfWidth = 0;    // lines with full-width letters, digits or U+3000 made half width
    int blankDropped = 0; // blank lines removed
    int duplicates = 0;   // later copies of a line removed

    bool changedAnything() const { return trimmed + collapsed + halfWidth + blankDropped + duplicates > 0; }
};

// What tidying trims at a line's ends: blanks, tabs, U+200B and U+FEFF.
bool isEdgeBlank(QChar c);

// Full-width digits and Latin letters (U+FF10-FF19, U+FF21-FF3A, U+FF41-FF5A) and the
// ideographic space, as their half-width forms; any other character as it is.
QChar halfWidthOf(QChar c);

// One keyword line tidied: trimmed of blanks (every Unicode space separator: U+0020, U+00A0,
// U+3000 ...), tabs, U+200B and U+FEFF at both ends, inner runs of blanks and tabs collapsed
// into one blank, full-width digits, Latin letters and U+3000 made half width. Case and
// Chinese punctuation stay as typed.
QString tidyKeyword(const QString &line, TidyReport *report = nullptr);

// Whether tidyKeyword leaves the line blank: it holds nothing but blanks, tabs, U+200B and
// U+FEFF (or nothing at all).
bool tidiesToBlank(QStringView line);

// The lines tidied, blank ones dropped and later duplicates removed (the first kept).
QStringList tidyKeywords(const QStringList &lines, TidyReport *report = nullptr);

// The keyword list without later lines whose phrase (the text after the number) equals an
// earlier one's. Numbered lines are numbered anew by their place, 1 .. n; lines typed
// without a number and empty lines stay as they are. A final line break stays.
struct ListDedup {
    QString text;
    qsizetype removed = 0;
    qsizetype remaining = 0;
};
ListDedup dedupList(QStringView listText);

// The same, fed one line at a time, so a long list can be gone through in pieces.
class ListDeduper
{
public:
    void addLine(QStringView line);
    // What the lines added so far come to, with a final line break if the list had one.
    ListDedup finish(bool finalLineBreak);

private:
    ListDedup m_result;
    QSet<QString> m_seen;
};

} // namespace tarvique

#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// What the program should write, worked out the slow and obvious way, apart from the engine.

// "stem0", "stem1", ... : count keywords that are easy to tell apart.
QStringList numberedKeywords(const QString &stem, int count);

// Every set of k keyword positions, found as a bit mask with k bits set, ordered by its
// positions: the parts main, kw1 .. kwk of each. For 24 keywords at most.
// In any order: every k-tuple of distinct positions, ordered by its set of positions (sorted
// as above), then by the tuple itself.
QList<QStringList> bruteForceParts(const QString &main, const QStringList &keywords, int k,
                                   bool anyOrder = false);
// The same, each joined by blanks: the phrase "main kw1 .. kwk".
QStringList bruteForcePhrases(const QString &main, const QStringList &keywords, int k, bool anyOrder = false);

// The phrases numbered from first ("7. phrase"), joined by the separator.
QString numberedLines(const QStringList &phrases, qint64 first, const QString &separator);

// The list after each phrase was appended as its new last line, numbered from the list's
// line count at that moment: the way the window's list grows one line at a time.
QString appendedOneByOne(QString list, const QStringList &phrases);

} // namespace testsupport

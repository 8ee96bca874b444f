#pragma once

#include "core/Export.h"

namespace testsupport {

// Writes the export of a list, its export text and one CR LF, piece by piece, to anything
// that takes text by write(): a TextWriter, a ReplacingTextFile.
template <typename Writer>
bool writeExport(Writer &writer, QStringView listText)
{
    constexpr qsizetype kPieceCharacters = 1 << 20;
    constexpr QStringView kCrLf = u"\r\n";
    // The text goes out in pieces from one buffer, never as a second copy of the list.
    QString piece;
    piece.reserve(kPieceCharacters + kCrLf.size());
    bool written = true;
    tarvique::forEachExportPhrase(listText, [&](QStringView phrase, bool first) {
        if (!first)
            piece += kCrLf;
        piece += phrase;
        if (piece.size() >= kPieceCharacters) {
            written = written && writer.write(piece);
            piece.resize(0);
        }
    });
    piece += kCrLf;
    return written && writer.write(piece);
}

// The export file of a list, written through writeExport.
inline tarvique::SaveResult saveExportFile(const QString &path, QStringView listText,
                                           const QByteArray &encoding)
{
    tarvique::ReplacingTextFile file(path, encoding);
    if (!file.open() || !writeExport(file, listText))
        return file.failure(); // the temporary file goes with `file`
    return file.commit();
}

} // namespace testsupport

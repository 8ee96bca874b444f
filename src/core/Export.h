#pragma once

#include "core/LineList.h"
#include "core/NumberedLine.h"
#include "core/PhraseGenerator.h"
#include "core/RunPhrases.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>

#include <memory>
#include <optional>

class QIODevice;

namespace tarvique {

// The phrases of a keyword list without their numbers, joined by CR LF.
QString exportTextOf(const QString &listText);

// Calls take(phrase, isFirst) for the phrase of every line of a list, in order.
template <typename Take>
void forEachExportPhrase(QStringView listText, Take take)
{
    bool first = true;
    for (QStringView line : withoutFinalLineBreak(listText).tokenize(u'\n')) {
        take(phraseOf(line), first);
        first = false;
    }
}

// The phrases the export of a list writes: one per line.
qint64 exportPhraseCount(QStringView listText);

// True when the export text of the list is empty: one line at most, with no phrase.
bool hasNothingToExport(QStringView listText);

// The date as the locale's short format writes it, every "/" removed, then ".txt" or the
// extension given.
QString proposedExportName(const QLocale &locale, const QDate &date,
                           const QString &extension = QStringLiteral("txt"));

// An encoder for a code set Qt knows (this system's locales'), or else UTF-8. Keep it where
// it was built: an encoder backed by ICU (GBK, GB18030) stops counting unencodable
// characters once it has been moved.
QStringEncoder encoderFor(const QByteArray &encoding);

// The narrow encoding of this system: the locale's code set (UTF-8, GBK, GB18030 ...).
QByteArray systemEncodingName();

// First line (from 0) of text that holds a character the encoding cannot represent, or -1.
qsizetype firstUnencodableLine(const QString &text, const QByteArray &encoding);

// The phrases of a run as the export writes them (no numbers unless numbered from the one
// given, CR LF or the line end given between lines), each keyword encoded once. Check first
// that the encoding represents them all (firstUnencodableLine).
EncodedPhraseGenerator exportPhrases(const RunPhrases &run, const QByteArray &encoding,
                                     QStringView lineEnd = u"\r\n", std::optional<qint64> numberedFrom = {});

// Why writing stopped, as a code the front ends word; what the system or libxlsxwriter said
// is carried as it is.
struct SaveError {
    enum Reason {
        None,
        System,          // the system's reason, in `system`
        Refused,         // the device took nothing and gave no reason
        NoTemporaryFile, // `folder` refuses the temporary file a safe replace of `target` needs
        NoMemory,        // not even an empty workbook could be made
        CellTooLong,     // the phrase on `line` (from 1) is longer than a workbook's cell holds
        MorePhrases,     // more phrases came than were counted
        Library,         // libxlsxwriter's reason in `library`, the system's in `system` if any
        CutShort,        // the workbook came out cut short; the system's reason in `system` if any
    };
    Reason reason = None;
    QString system;
    QString library;
    QString folder;
    QString target;
    qint64 line = 0;

    static SaveError ofSystem(const QString &reason) { return {.reason = System, .system = reason}; }
};

// Encodes text into a device piece by piece and checks that every byte was taken.
// It stops at the first character the encoding cannot represent: nothing is ever
// written as a stand-in "?".
class TextWriter
{
public:
    TextWriter(QIODevice &device, const QByteArray &encoding);

    bool write(QStringView text);
    // Bytes already in the writer's encoding.
    bool writeEncoded(QByteArrayView bytes);
    bool hitUnencodable() const { return m_unencodable; }
    SaveError error() const { return m_error; }

private:
    QIODevice &m_device;
    QStringEncoder m_encoder;
    QByteArray m_bytes;
    bool m_unencodable = false;
    SaveError m_error;
};

// A file written whole or not at all: through a temporary file renamed over the old one when
// the target is a regular file or none yet; straight into anything else (a device, a FIFO,
// /dev/stdout), which a rename would replace with a regular file.
class OutputFile
{
public:
    explicit OutputFile(const QString &path);

    // Unbuffered, so every byte goes out through a checked write.
    bool open();
    bool isOpen() const { return m_file->isOpen(); }
    QIODevice &device() { return *m_file; }
    // Why open() failed.
    SaveError openFailure() const;
    // Flushes and renames into place, or closes.
    SaveError commit();
    void discard();

private:
    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
};

// True for a path naming something that exists and is not a regular file, through symbolic
// links (a device, a FIFO, a terminal), or one of the process's own streams (/dev/stdout,
// /proc/self/fd/N).
bool writesStraightInto(const QString &path);

// The bytes the folder's file system has free for this user, as the folder itself says
// (mount tables may describe another root, as in a chroot); nothing when it does not say.
std::optional<qint64> freeBytesIn(const QString &folder);

// The permissions a new file gets under the process's umask.
QFileDevice::Permissions newFilePermissions();

struct SaveResult {
    enum Outcome { Saved, Unencodable, Failed };
    Outcome outcome;
    SaveError error; // when Failed
};

// A text file written through a temporary one beside it, renamed over the old file only
// when everything was written; on any failure, or when discarded, the old file stays as
// it was and the temporary one is gone.
class ReplacingTextFile
{
public:
    ReplacingTextFile(const QString &path, const QByteArray &encoding);

    bool open();
    bool write(QStringView text);
    bool writeEncoded(QByteArrayView bytes);
    // Flushes and renames into place.
    SaveResult commit();
    // Why open() or write() failed.
    SaveResult failure() const;
    void discard();

private:
    OutputFile m_file;
    TextWriter m_writer;
};

} // namespace tarvique

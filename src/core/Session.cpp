/*
 * Stores each session part as its own file in a folder: one header line (magic, version, part
 * name, byte count, SHA-1 hex of the text) followed by the text as UTF-8. readSessionPart checks
 * every header field, the length and the checksum before decoding, and sorts each failure into its
 * own SessionRead value. writeSessionPart goes through QSaveFile, so a failed write leaves the
 * previous file in place. keepAsDamaged moves a bad part aside under an unused name, and
 * claimSessionFolder takes a lock file in the folder. The view part is three lines of "name anchor
 * position vertical horizontal", read back strictly.
 */
#include "core/Session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

namespace tarvique {

namespace {

// Fields 0 and 1 of every header; headerFrom rejects any other value, so changing either makes
// files already written read as NotASession.
constexpr char kMagic[] = "TARVIQUE-SESSION";
constexpr char kVersion[] = "1";
// Magic, version, the longest part name, a 10-digit count and the checksum fit well within.
constexpr qint64 kMaxHeaderBytes = 128;

// Serves both as the header's third field and as the file name stem; a value outside the switch
// gives an empty name.
QByteArray partName(SessionPart part)
{
    switch (part) {
    case SessionPart::MainKeyword:
        return QByteArrayLiteral("main-keyword");
    case SessionPart::Keywords:
        return QByteArrayLiteral("keywords");
    case SessionPart::List:
        return QByteArrayLiteral("list");
    case SessionPart::View:
        return QByteArrayLiteral("view");
    case SessionPart::Project:
        return QByteArrayLiteral("project");
    case SessionPart::Mixer:
        return QByteArrayLiteral("mixer");
    }
    return {};
}

QString pathOf(const QString &folder, SessionPart part)
{
    return folder + u'/' + sessionFileName(part);
}

QByteArray checksumOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// For the text "ab" in Keywords this gives "TARVIQUE-SESSION 1 keywords 2 " followed by 40 hex
// digits and a line break.
QByteArray headerFor(SessionPart part, const QByteArray &text)
{
    return QByteArray(kMagic) + ' ' + kVersion + ' ' + partName(part) + ' ' + QByteArray::number(text.size())
           + ' ' + checksumOf(text) + '\n';
}

bool isDigits(QByteArrayView field)
{
    return !field.isEmpty()
           && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty passes here; headerFrom's 40-character check rules that out.
bool isLowerHex(QByteArrayView field)
{
    return std::all_of(field.begin(), field.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

struct Header {
    qint64 length = 0;
    QByteArray checksum;
};

// The header line without its line break, for the part expected.
std::optional<Header> headerFrom(const QByteArray &line, SessionPart part)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 5 || fields[0] != kMagic || fields[1] != kVersion || fields[2] != partName(part))
        return std::nullopt;
    const QByteArray &length = fields[3];
    const QByteArray &checksum = fields[4];
    // At most 12 digits keeps toLongLong from overflowing, and the checksum must look exactly like
    // checksumOf's lowercase hex output.
    if (!isDigits(length) || length.size() > 12 || checksum.size() != 40 || !isLowerHex(checksum))
        return std::nullopt;
    return Header{length.toLongLong(), checksum};
}

// The text exactly as written: an initial byte order mark is a character of the box.
std::optional<QString> textOf(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    // Bytes that are not valid UTF-8 reach the caller as Corrupt.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    return device.write(bytes) == bytes.size();
}

} // namespace

QString defaultSessionFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Tarvique/session");
}

QString sessionFileName(SessionPart part)
{
    return QString::fromLatin1(partName(part)) + QStringLiteral(".session");
}

SessionText readSessionPart(const QString &folder, SessionPart part)
{
    QFile file(pathOf(folder, part));
    if (!file.exists())
        return {SessionRead::Missing, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {SessionRead::Unreadable, {}};
    // Checked before anything is read, so an oversized file is never loaded into memory.
    if (file.size() > kMaxSessionTextBytes + kMaxHeaderBytes)
        return {SessionRead::TooLarge, {}};
    // A header longer than the limit arrives without its line break and is rejected as
    // NotASession.
    const QByteArray line = file.readLine(kMaxHeaderBytes);
    if (!line.endsWith('\n'))
        return {SessionRead::NotASession, {}};
    const std::optional<Header> header = headerFrom(line.chopped(1), part);
    if (!header)
        return {SessionRead::NotASession, {}};
    // The count must match exactly the bytes after the header line: a cut-off file and trailing
    // extra bytes both give Truncated.
    if (header->length != file.size() - line.size())
        return {SessionRead::Truncated, {}};
    const QByteArray bytes = file.read(header->length);
    if (bytes.size() != header->length)
        return {SessionRead::Unreadable, {}};
    if (checksumOf(bytes) != header->checksum)
        return {SessionRead::Corrupt, {}};
    std::optional<QString> text = textOf(bytes);
    if (!text)
        return {SessionRead::Corrupt, {}};
    return {SessionRead::Read, std::move(*text)};
}

SessionWrite writeSessionPart(const QString &folder, SessionPart part, const QString &text)
{
    const QString path = pathOf(folder, part);
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxSessionTextBytes) {
        // The old file goes as well, so an outdated part is not read back later in its place.
        QFile::remove(path);
        return SessionWrite::TooLarge;
    }
    // A short count is the only sign of a disk that filled up under the write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeAll(file, headerFor(part, bytes)) || !writeAll(file, bytes)
        || !file.commit())
        return SessionWrite::Failed;
    return SessionWrite::Written;
}

QString keepAsDamaged(const QString &folder, SessionPart part)
{
    const QDir dir(folder);
    const QString name = sessionFileName(part);
    QString kept = name + QStringLiteral(".damaged");
    // Tries keywords.session.damaged first, then keywords.session.2.damaged, .3 and so on; an
    // empty result means the rename failed.
    for (int number = 2; dir.exists(kept); ++number)
        kept = name + u'.' + QString::number(number) + QStringLiteral(".damaged");
    return QFile::rename(dir.filePath(name), dir.filePath(kept)) ? kept : QString();
}

SessionLock claimSessionFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return {SessionClaim::Unwritable, nullptr};
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/lock"));
    // Held for as long as the program runs: only a lock whose program is gone is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock())
        return {SessionClaim::Claimed, std::move(lock)};
    // Only LockFailedError means another live program holds the folder; any other lock error
    // counts as Unwritable.
    return {lock->error() == QLockFile::LockFailedError ? SessionClaim::InUse : SessionClaim::Unwritable,
            nullptr};
}

namespace {

QString viewLine(SessionPart part, const BoxView &view)
{
    return QStringLiteral("%1 %2 %3 %4 %5\n")
        .arg(QString::fromLatin1(partName(part)))
        .arg(view.anchor)
        .arg(view.position)
        .arg(view.vertical)
        .arg(view.horizontal);
}

std::optional<BoxView> boxViewFrom(QStringView line, SessionPart part)
{
    const QList<QStringView> fields = line.split(u' ');
    if (fields.size() != 5 || fields[0] != QLatin1StringView(partName(part)))
        return std::nullopt;
    bool ok[4] = {};
    // Any field that does not parse, or any negative value, rejects the whole line.
    const BoxView view{fields[1].toLongLong(&ok[0]), fields[2].toLongLong(&ok[1]), fields[3].toInt(&ok[2]),
                       fields[4].toInt(&ok[3])};
    const bool allRead = std::all_of(std::begin(ok), std::end(ok), [](bool read) { return read; });
    if (!allRead || view.anchor < 0 || view.position < 0 || view.vertical < 0 || view.horizontal < 0)
        return std::nullopt;
    return view;
}

} // namespace

QString viewText(const SessionView &view)
{
    // The line order here must match the order viewFromText reads them back in.
    return viewLine(SessionPart::MainKeyword, view.mainKeyword)
           + viewLine(SessionPart::Keywords, view.keywords) + viewLine(SessionPart::List, view.list);
}

std::optional<SessionView> viewFromText(QStringView text)
{
    const QList<QStringView> lines = text.split(u'\n');
    // Three lines each ending in a line break split into four pieces with an empty last one; a
    // missing or extra line fails.
    if (lines.size() != 4 || !lines[3].isEmpty())
        return std::nullopt;
    const std::optional<BoxView> mainKeyword = boxViewFrom(lines[0], SessionPart::MainKeyword);
    const std::optional<BoxView> keywords = boxViewFrom(lines[1], SessionPart::Keywords);
    const std::optional<BoxView> list = boxViewFrom(lines[2], SessionPart::List);
    if (!mainKeyword || !keywords || !list)
        return std::nullopt;
    return SessionView{*mainKeyword, *keywords, *list};
}

} // namespace tarvique

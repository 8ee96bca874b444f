#include "core/Export.h"

#include <QFileInfo>

#include <langinfo.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace tarvique {

namespace {

constexpr qsizetype kChunkCharacters = 1 << 20;
constexpr QStringView kCrLf = u"\r\n";

QByteArray encoded(const QString &text, const QByteArray &encoding)
{
    return encoderFor(encoding).encode(text);
}

} // namespace

bool writesStraightInto(const QString &path)
{
    // A process's own descriptors are streams it was given, whatever lies behind them.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const char *stream : {"/dev/stdout", "/dev/stderr", "/dev/fd/", "/proc/"}) {
        if (absolute.startsWith(QLatin1String(stream)))
            return true;
    }
    struct stat status {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)
           && !S_ISDIR(status.st_mode);
}

std::optional<qint64> freeBytesIn(const QString &folder)
{
    struct statvfs status {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0)
        return std::nullopt;
    return qint64(status.f_bavail) * qint64(status.f_frsize);
}

QFileDevice::Permissions newFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther},
    };
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}

OutputFile::OutputFile(const QString &path)
    : m_path(path)
{
    if (writesStraightInto(path))
        m_file = std::make_unique<QFile>(path);
    else
        m_file = std::make_unique<QSaveFile>(path);
}

bool OutputFile::open()
{
    return m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Safe replacing needs a temporary file beside the target. When the folder refuses it
// although the file itself could be written, the system's bare "Permission denied" would
// puzzle the user: say why.
SaveError OutputFile::openFailure() const
{
    const QFileInfo target(m_path);
    const QFileInfo folder(target.absolutePath());
    if (!target.isFile() || !target.isWritable() || folder.isWritable())
        return SaveError::ofSystem(m_file->errorString());
    return {.reason = SaveError::NoTemporaryFile, .folder = folder.filePath(), .target = target.filePath()};
}

SaveError OutputFile::commit()
{
    if (auto *replacing = qobject_cast<QSaveFile *>(m_file.get()))
        return replacing->commit() ? SaveError{} : SaveError::ofSystem(replacing->errorString());
    if (!m_file->flush())
        return SaveError::ofSystem(m_file->errorString());
    m_file->close();
    return {};
}

// What went into a device or a pipe is beyond taking back.
void OutputFile::discard()
{
    if (auto *replacing = qobject_cast<QSaveFile *>(m_file.get()))
        replacing->cancelWriting();
    else
        m_file->close();
}

QStringEncoder encoderFor(const QByteArray &encoding)
{
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0
        || !QStringEncoder(encoding.constData()).isValid())
        return QStringEncoder(QStringConverter::Utf8);
    return QStringEncoder(encoding.constData());
}

QString exportTextOf(const QString &listText)
{
    QString text;
    text.reserve(listText.size() * 2);
    forEachExportPhrase(listText, [&text](QStringView phrase, bool first) {
        if (!first)
            text += kCrLf;
        text += phrase;
    });
    return text;
}

qint64 exportPhraseCount(QStringView listText)
{
    return withoutFinalLineBreak(listText).count(u'\n') + 1;
}

bool hasNothingToExport(QStringView listText)
{
    const QStringView lines = withoutFinalLineBreak(listText);
    return !lines.contains(u'\n') && phraseOf(lines).isEmpty();
}

QString proposedExportName(const QLocale &locale, const QDate &date, const QString &extension)
{
    return locale.toString(date, QLocale::ShortFormat).remove(u'/') + u'.' + extension;
}

QByteArray systemEncodingName()
{
    const QByteArray codeSet(nl_langinfo(CODESET));
    return codeSet.isEmpty() ? QByteArray("UTF-8") : codeSet;
}

qsizetype firstUnencodableLine(const QString &text, const QByteArray &encoding)
{
    // Nearly always everything fits: one pass over the whole text says so.
    QStringEncoder whole = encoderFor(encoding);
    const QByteArray wholeText = whole.encode(text + u'\n'); // encodes only when converted
    if (!whole.hasError())
        return -1;
    qsizetype lineNumber = 0;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        QStringEncoder encoder = encoderFor(encoding);
        // With the line break that follows, as the export writes it: a half of a surrogate
        // pair at the end of the line is an error only once something comes after it.
        const QByteArray encoded = encoder.encode(line.toString() + u'\n');
        if (encoder.hasError())
            return lineNumber;
        ++lineNumber;
    }
    return -1;
}

// The code sets of locales are stateless and ASCII-compatible, so keywords encoded one by
// one join into the encoding of the whole phrase.
EncodedPhraseGenerator exportPhrases(const RunPhrases &run, const QByteArray &encoding, QStringView lineEnd,
                                     std::optional<qint64> numberedFrom)
{
    QList<QByteArray> encodedKeywords;
    encodedKeywords.reserve(run.keywords.size());
    for (const QString &keyword : run.keywords)
        encodedKeywords.append(encoded(keyword, encoding));
    const EncodedPhraseGenerator::Style style{.numbered = numberedFrom.has_value(),
                                              .separator = encoded(lineEnd.toString(), encoding),
                                              .join = run.join,
                                              .custom = encoded(run.custom, encoding),
                                              .anyOrder = run.anyOrder};
    return EncodedPhraseGenerator(
        encoded(run.mainKeyword, encoding), encodedKeywords, run.wordsPerPhrase, numberedFrom.value_or(1),
        style, isSmart(run.join) ? PartClasses::of(run.mainKeyword, run.keywords) : PartClasses{});
}

TextWriter::TextWriter(QIODevice &device, const QByteArray &encoding)
    : m_device(device),
      m_encoder(encoderFor(encoding))
{
}

bool TextWriter::write(QStringView text)
{
    for (qsizetype at = 0; at < text.size(); at += kChunkCharacters) {
        // One buffer serves every piece: fresh memory for each would cost a page fault
        // per few kilobytes.
        const QStringView piece = text.mid(at, kChunkCharacters);
        m_bytes.resize(m_encoder.requiredSpace(piece.size()));
        const char *end = m_encoder.appendToBuffer(m_bytes.data(), piece);
        if (m_encoder.hasError()) {
            m_unencodable = true;
            return false;
        }
        if (!writeEncoded(QByteArrayView(m_bytes.constData(), end)))
            return false;
    }
    return true;
}

bool TextWriter::writeEncoded(QByteArrayView bytes)
{
    // A full disk may first take part of the bytes without an error; writing the rest
    // then fails with the system's reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = m_device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = m_device.errorString();
            m_error = reason.isEmpty() || reason == u"Unknown error" ? SaveError{.reason = SaveError::Refused}
                                                                     : SaveError::ofSystem(reason);
            return false;
        }
        done += written;
    }
    return true;
}

ReplacingTextFile::ReplacingTextFile(const QString &path, const QByteArray &encoding)
    : m_file(path),
      m_writer(m_file.device(), encoding)
{
}

// Unbuffered, so every byte goes out through the writer's checked loop: a buffer flushed
// once at commit would take a short write without the system's reason.
bool ReplacingTextFile::open()
{
    return m_file.open();
}

bool ReplacingTextFile::write(QStringView text)
{
    return m_writer.write(text);
}

bool ReplacingTextFile::writeEncoded(QByteArrayView bytes)
{
    return m_writer.writeEncoded(bytes);
}

SaveResult ReplacingTextFile::commit()
{
    const SaveError error = m_file.commit();
    return {error.reason == SaveError::None ? SaveResult::Saved : SaveResult::Failed, error};
}

SaveResult ReplacingTextFile::failure() const
{
    if (m_writer.hitUnencodable())
        return {SaveResult::Unencodable, {}};
    return {SaveResult::Failed, m_file.isOpen() ? m_writer.error() : m_file.openFailure()};
}

void ReplacingTextFile::discard()
{
    m_file.discard();
}

} // namespace tarvique

#include "core/Export.h"

#include <QDir>
#include <QFileInfo>

#include <langinfo.h>

namespace tarvique {

namespace {

constexpr qsizetype kChunkCharacters = 1 << 20;
constexpr QStringView kCrLf = u"\r\n";

QByteArray encoded(const QString &text, const QByteArray &encoding)
{
    return encoderFor(encoding).encode(text);
}

// Safe replacing needs a temporary file beside the target. When the folder refuses it
// although the file itself could be written, the system's bare "Permission denied" would
// puzzle the user: say why.
QString openFailureReason(const QSaveFile &file)
{
    const QFileInfo target(file.fileName());
    const QFileInfo folder(target.absolutePath());
    if (!target.isFile() || !target.isWritable() || folder.isWritable())
        return file.errorString();
    return QStringLiteral("无法在文件夹 %1 中创建临时文件，不能安全替换 %2。请保存到其他位置。")
        .arg(QDir::toNativeSeparators(folder.filePath()), QDir::toNativeSeparators(target.filePath()));
}

} // namespace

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
                                              .custom = encoded(run.custom, encoding)};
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
            m_error = m_device.errorString();
            if (m_error.isEmpty() || m_error == u"Unknown error")
                m_error = QStringLiteral("写入被拒绝，原因未知");
            return false;
        }
        done += written;
    }
    return true;
}

ReplacingTextFile::ReplacingTextFile(const QString &path, const QByteArray &encoding)
    : m_file(path),
      m_writer(m_file, encoding)
{
}

// Unbuffered, so every byte goes out through the writer's checked loop: a buffer flushed
// once at commit would take a short write without the system's reason.
bool ReplacingTextFile::open()
{
    return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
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
    if (!m_file.flush() || !m_file.commit())
        return {SaveResult::Failed, m_file.errorString()};
    return {SaveResult::Saved, {}};
}

SaveResult ReplacingTextFile::failure() const
{
    if (m_writer.hitUnencodable())
        return {SaveResult::Unencodable, {}};
    return {SaveResult::Failed, m_file.isOpen() ? m_writer.errorString() : openFailureReason(m_file)};
}

void ReplacingTextFile::discard()
{
    m_file.cancelWriting();
}

} // namespace tarvique

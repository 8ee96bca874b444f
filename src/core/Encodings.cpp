#include "core/Encodings.h"

#include "core/Export.h"
#include "core/NameTable.h"

#include <clocale>
#include <cstring>

namespace tarvique {

namespace {

constexpr NamedValue<TextEncoding> kEncodingNames[] = {
    {TextEncoding::System, u"system", u"系统编码"},
    {TextEncoding::Utf8, u"utf-8", u"UTF-8"},
    {TextEncoding::Utf8Bom, u"utf-8-bom", u"UTF-8 带 BOM"},
    {TextEncoding::Gb18030, u"gb18030", u"GB18030"},
    {TextEncoding::Gbk, u"gbk", u"GBK"},
    {TextEncoding::Utf16LeBom, u"utf-16le-bom", u"UTF-16 LE 带 BOM"},
};

constexpr NameTable<TextEncoding> kEncodings{kEncodingNames};

struct EncodingFacts {
    const char *codec; // nullptr: the locale's code set
    const char *byteOrderMark;
};

// In the order of TextEncoding.
constexpr EncodingFacts kFacts[] = {
    {nullptr, ""},             // System
    {"UTF-8", ""},             // Utf8
    {"UTF-8", "\xEF\xBB\xBF"}, // Utf8Bom
    {"GB18030", ""},           // Gb18030
    {"GBK", ""},               // Gbk
    {"UTF-16LE", "\xFF\xFE"},  // Utf16LeBom
};

const EncodingFacts &factsOf(TextEncoding encoding)
{
    return kFacts[int(encoding)];
}

// The C and POSIX locales (cron, containers) say ASCII only because no locale was chosen;
// Qt and Python read that as UTF-8, and so do we. A real locale keeps its code set.
QByteArray systemCodeSet()
{
    const char *locale = std::setlocale(LC_CTYPE, nullptr);
    const bool unchosen = !locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
    return unchosen ? QByteArray("UTF-8") : systemEncodingName();
}

} // namespace

QString textEncodingName(TextEncoding encoding)
{
    return kEncodings.nameOf(encoding).toString();
}

std::optional<TextEncoding> textEncodingNamed(const QString &name)
{
    return kEncodings.valueOf(name);
}

QString textEncodingTitle(TextEncoding encoding)
{
    return kEncodings.titleOf(encoding).toString();
}

QByteArray codecOf(TextEncoding encoding)
{
    const char *codec = factsOf(encoding).codec;
    return codec ? QByteArray(codec) : systemCodeSet();
}

QByteArray byteOrderMarkOf(TextEncoding encoding)
{
    return QByteArray(factsOf(encoding).byteOrderMark);
}

bool encodesPieceByPiece(TextEncoding encoding)
{
    return encoding != TextEncoding::Utf16LeBom;
}

} // namespace tarvique

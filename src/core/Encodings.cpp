#include "core/Encodings.h"

#include "core/Export.h"

namespace tarvique {

namespace {

struct EncodingFacts {
    TextEncoding encoding;
    const char16_t *name;
    const char16_t *title;
    const char *codec; // nullptr: the locale's code set
    const char *byteOrderMark;
};

constexpr EncodingFacts kFacts[] = {
    {TextEncoding::System, u"system", u"系统编码", nullptr, ""},
    {TextEncoding::Utf8, u"utf-8", u"UTF-8", "UTF-8", ""},
    {TextEncoding::Utf8Bom, u"utf-8-bom", u"UTF-8 带 BOM", "UTF-8", "\xEF\xBB\xBF"},
    {TextEncoding::Gb18030, u"gb18030", u"GB18030", "GB18030", ""},
    {TextEncoding::Gbk, u"gbk", u"GBK", "GBK", ""},
    {TextEncoding::Utf16LeBom, u"utf-16le-bom", u"UTF-16 LE 带 BOM", "UTF-16LE", "\xFF\xFE"},
};

const EncodingFacts &factsOf(TextEncoding encoding)
{
    return kFacts[int(encoding)];
}

} // namespace

QString textEncodingName(TextEncoding encoding)
{
    return QString::fromUtf16(factsOf(encoding).name);
}

std::optional<TextEncoding> textEncodingNamed(const QString &name)
{
    for (const EncodingFacts &facts : kFacts) {
        if (name == QStringView(facts.name))
            return facts.encoding;
    }
    return std::nullopt;
}

QString textEncodingTitle(TextEncoding encoding)
{
    return QString::fromUtf16(factsOf(encoding).title);
}

QByteArray codecOf(TextEncoding encoding)
{
    const char *codec = factsOf(encoding).codec;
    return codec ? QByteArray(codec) : systemEncodingName();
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

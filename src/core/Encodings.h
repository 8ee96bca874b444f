#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvique {

// The code sets an export can be written in. Their names in the settings file:
// system | utf-8 | utf-8-bom | gb18030 | gbk | utf-16le-bom.
enum class TextEncoding { System, Utf8, Utf8Bom, Gb18030, Gbk, Utf16LeBom };

inline constexpr TextEncoding kTextEncodings[] = {TextEncoding::System,  TextEncoding::Utf8,
                                                  TextEncoding::Utf8Bom, TextEncoding::Gb18030,
                                                  TextEncoding::Gbk,     TextEncoding::Utf16LeBom};

QString textEncodingName(TextEncoding encoding);
std::optional<TextEncoding> textEncodingNamed(const QString &name);

// What the user reads in a list of choices: 系统编码, UTF-8 带 BOM ...
QString textEncodingTitle(TextEncoding encoding);

// The name QStringEncoder and the export's writers take: the locale's code set for System.
QByteArray codecOf(TextEncoding encoding);

// The bytes every file in the encoding starts with; none for most.
QByteArray byteOrderMarkOf(TextEncoding encoding);

// Whether text encoded piece by piece joins into the encoding of the whole, with ASCII as
// itself: true for every choice but UTF-16.
bool encodesPieceByPiece(TextEncoding encoding);

} // namespace tarvique

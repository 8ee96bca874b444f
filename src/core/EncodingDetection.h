#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tarvique {

// The encoding text without a byte order mark is most likely in, by the detectors Debian
// keeps: uchardet (Mozilla's) for the 8-bit and East Asian encodings, which it tells apart
// even in a short keyword list, and ICU's detector for UTF-16 without a BOM, which uchardet
// does not know. Only the encodings the import offers are named: UTF-16LE, UTF-16BE,
// GB18030, Big5, Shift_JIS and windows-1252. Empty when the detectors are not sure (text
// mixing encodings, an encoding the import does not offer, nothing they recognise): the
// user chooses then.
QByteArray detectedEncoding(QByteArrayView bytes);

} // namespace tarvique

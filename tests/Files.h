#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The file's bytes, or "<no file>" when it cannot be read: never what a test expects written.
QByteArray readFile(const QString &path);

// Makes the file hold exactly these bytes; false when that failed.
bool writeFile(const QString &path, const QByteArray &bytes);

// The rows of a UTF-8 CSV file (its BOM dropped) as an RFC 4180 reader reads them.
QList<QStringList> csvRows(const QString &path);

// Every entry of a folder by name, hidden ones too, so a temporary file left behind shows.
QStringList entriesOf(const QString &folder);

} // namespace testsupport

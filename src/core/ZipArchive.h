#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

class QIODevice;

namespace tarvique {

// Zip archives read from and written to a device, through the system's minizip.
struct CloseArchive {
    void operator()(void *archive) const;
};
using ZipArchive = std::unique_ptr<void, CloseArchive>;

// The archive on the device, or nothing when it is not one.
ZipArchive openZipArchive(QIODevice *device);

struct ZipPart {
    QByteArray bytes;
    bool found = false;
    bool intact = false;
};

// The unpacked bytes of the entry of that name. minizip never inflates more than the size
// the archive declares, so checking fitsUnpacked() first bounds what reading can produce.
ZipPart readZipPart(void *archive, const QString &name);

// The entry of that name unpacked as it is read, for a part too large to hold whole. Open
// (isOpen) when the archive has it.
class ZipPartReader : public QIODevice
{
public:
    ZipPartReader(void *archive, const QString &name);
    ~ZipPartReader() override;
    ZipPartReader(const ZipPartReader &) = delete;
    ZipPartReader &operator=(const ZipPartReader &) = delete;

    qint64 size() const override { return m_size; }
    // Reads what is left and closes the entry: whether its data was its declared size and
    // checksum.
    bool intact();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    void *m_archive;
    qint64 m_size = 0;
    qint64 m_read = 0;
    bool m_failed = false;
};

// Whether the archive has an entry of that name; nothing is unpacked.
bool hasZipPart(void *archive, const QString &name);

// Whether the entries' declared sizes together stay within the limit.
bool fitsUnpacked(void *archive, qint64 limit);

// Writes entries into a zip archive on a device that can seek (a file), each deflated.
class ZipWriter
{
public:
    explicit ZipWriter(QIODevice *device);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Fast deflation suits the large lists; false when the device refused a byte.
    bool add(const QString &name, const QByteArray &bytes, int level = 6);
    // Writes the directory; false when the device refused it or any entry failed.
    bool close();

private:
    void *m_zip;
    bool m_failed = false;
};

} // namespace tarvique

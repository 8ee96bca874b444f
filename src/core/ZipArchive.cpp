/*
 * Bridges minizip to QIODevice: a table of callbacks lets the unzip and zip functions read, write
 * and seek on any device, and the archive, entry and writer functions are built on it. readZipPart
 * and ZipPartReader both locate an entry by name and open it. Each judges the entry intact only
 * when minizip closes it without error and the bytes read equal the declared unpacked size.
 * fitsUnpacked sums the declared sizes from the directory, so a caller can refuse an archive
 * before inflating anything. ZipWriter keeps a failure flag that, once set, makes every later
 * add() and close() return false.
 */
#include "core/ZipArchive.h"

#include <unzip.h>
#include <zip.h>

#include <QDateTime>
#include <QIODevice>

#include <algorithm>
#include <array>

namespace tarvique {

namespace {

// minizip reads and writes the archive through these, on whatever device holds it.
voidpf openDevice(voidpf, const void *device, int)
{
    // The device pointer itself serves as minizip's stream handle; openZipArchive and ZipWriter
    // pass the device where minizip expects a file name.
    return const_cast<void *>(device);
}

uLong readDevice(voidpf, voidpf device, void *buffer, uLong size)
{
    const qint64 read = static_cast<QIODevice *>(device)->read(static_cast<char *>(buffer), qint64(size));
    // A device error (-1) becomes 0 bytes read, since the callback's unsigned return cannot carry
    // a negative count.
    return read < 0 ? 0 : uLong(read);
}

uLong writeDevice(voidpf, voidpf device, const void *buffer, uLong size)
{
    const qint64 written =
        static_cast<QIODevice *>(device)->write(static_cast<const char *>(buffer), qint64(size));
    return written < 0 ? 0 : uLong(written);
}

ZPOS64_T tellDevice(voidpf, voidpf device)
{
    return ZPOS64_T(static_cast<QIODevice *>(device)->pos());
}

long seekDevice(voidpf, voidpf device, ZPOS64_T offset, int origin)
{
    auto *io = static_cast<QIODevice *>(device);
    // The base is chosen by origin; for example SEEK_END with offset 0 on a 500-byte device seeks
    // to 500.
    const qint64 base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? io->pos()
                        : origin == ZLIB_FILEFUNC_SEEK_END ? io->size()
                                                           : 0;
    // fseek's convention: 0 on success, -1 on failure.
    return io->seek(base + qint64(offset)) ? 0 : -1;
}

int closeDevice(voidpf, voidpf)
{
    // The device belongs to the caller, so closing the archive leaves it open.
    return 0;
}

int deviceError(voidpf, voidpf)
{
    // No error is kept here; failures show through short reads and writes and failed seeks
    // instead.
    return 0;
}

zlib_filefunc64_def functionsOn()
{
    return {openDevice, readDevice, writeDevice, tellDevice, seekDevice, closeDevice, deviceError, nullptr};
}

} // namespace

void CloseArchive::operator()(void *archive) const
{
    // The deleter of ZipArchive, so a held archive is closed when it goes out of scope.
    unzClose(archive);
}

ZipArchive openZipArchive(QIODevice *device)
{
    zlib_filefunc64_def functions = functionsOn();
    // A null handle, when the device holds no archive, becomes an empty ZipArchive.
    return ZipArchive(unzOpen2_64(device, &functions));
}

ZipPart readZipPart(void *archive, const QString &name)
{
    ZipPart part;
    // Names are compared case-sensitively (third argument 1); an entry not found leaves found
    // false.
    if (unzLocateFile(archive, name.toUtf8().constData(), 1) != UNZ_OK)
        return part;
    // From here on, a failure to read the entry's information or to open it leaves found true and
    // intact false.
    part.found = true;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || unzOpenCurrentFile(archive) != UNZ_OK)
        return part;
    // The buffer takes the declared size, so checking fitsUnpacked first bounds the memory this
    // takes.
    part.bytes.resize(qsizetype(info.uncompressed_size));
    qsizetype filled = 0;
    int read = 0;
    constexpr unsigned kPiece = 1 << 20;
    // Reads go in pieces of at most 1 MiB, since minizip takes an unsigned count; a 2.5 MiB entry
    // takes 1, 1 and 0.5 MiB. A return of 0 (an early end) or below 0 (an error) stops the loop.
    while (filled < part.bytes.size()) {
        const unsigned piece = unsigned(std::min<qsizetype>(kPiece, part.bytes.size() - filled));
        read = unzReadCurrentFile(archive, part.bytes.data() + filled, piece);
        if (read <= 0)
            break;
        filled += read;
    }
    // A CRC error shows an entry whose data and declared size disagree.
    part.intact = unzCloseCurrentFile(archive) == UNZ_OK && read >= 0 && filled == part.bytes.size();
    return part;
}

ZipPartReader::ZipPartReader(void *archive, const QString &name)
    : m_archive(archive)
{
    unz_file_info64 info{};
    if (unzLocateFile(archive, name.toUtf8().constData(), 1) != UNZ_OK
        || unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || unzOpenCurrentFile(archive) != UNZ_OK)
        return;
    // intact() compares the bytes read against this declared size.
    m_size = qint64(info.uncompressed_size);
    // The device opens only when the entry did, so isOpen() tells whether the archive has it.
    open(QIODevice::ReadOnly);
}

ZipPartReader::~ZipPartReader()
{
    // Closes the entry unless intact() has already closed it.
    if (isOpen())
        unzCloseCurrentFile(m_archive);
}

bool ZipPartReader::intact()
{
    if (!isOpen())
        return false;
    std::array<char, 1 << 16> rest{};
    // Drains the rest, because minizip can confirm the checksum only once the whole entry was
    // read.
    while (read(rest.data(), rest.size()) > 0) {
    }
    // Closing the device first keeps the destructor from closing the entry a second time.
    close();
    // A CRC error shows an entry whose data and declared size disagree.
    return unzCloseCurrentFile(m_archive) == UNZ_OK && !m_failed && m_read == m_size;
}

qint64 ZipPartReader::readData(char *data, qint64 maxSize)
{
    constexpr qint64 kPiece = 1 << 20;
    const int read = unzReadCurrentFile(m_archive, data, unsigned(std::min(maxSize, kPiece)));
    if (read < 0) {
        // The failure stays recorded even if later reads succeed, so intact() still reports it.
        m_failed = true;
        return -1;
    }
    m_read += read;
    return read;
}

qint64 ZipPartReader::writeData(const char *, qint64)
{
    // The device is read-only; every write fails.
    return -1;
}

bool hasZipPart(void *archive, const QString &name)
{
    // Only locates the entry, which becomes minizip's current one.
    return unzLocateFile(archive, name.toUtf8().constData(), 1) == UNZ_OK;
}

bool fitsUnpacked(void *archive, qint64 limit)
{
    quint64 total = 0;
    // Sums in 64 bits and stops at the first entry that passes the limit: with a limit of 100,
    // entries of 60 and 50 fail at the second.
    for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        // An entry whose size cannot be read fails when its part is read.
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        total += info.uncompressed_size;
        if (total > quint64(limit))
            return false;
    }
    return true;
}

ZipWriter::ZipWriter(QIODevice *device)
{
    zlib_filefunc64_def functions = functionsOn();
    // Starts a new archive on the device; when minizip cannot, m_zip is null and add() and close()
    // return false.
    m_zip = zipOpen2_64(device, APPEND_STATUS_CREATE, nullptr, &functions);
}

ZipWriter::~ZipWriter()
{
    // Closes an archive that close() was not called on; the result is not checked.
    if (m_zip)
        zipClose(m_zip, nullptr);
}

bool ZipWriter::add(const QString &name, const QByteArray &bytes, int level)
{
    // Once an entry has failed, no more are added.
    if (!m_zip || m_failed)
        return false;
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    // minizip's date counts months from 0 and takes the full year.
    info.tmz_date = {uInt(now.time().second()), uInt(now.time().minute()),    uInt(now.time().hour()),
                     uInt(now.date().day()),    uInt(now.date().month() - 1), uInt(now.date().year())};
    // Entry names are UTF-8 (general purpose flag bit 11); zip64 only where an entry needs it.
    constexpr uLong kUtf8Names = 1 << 11;
    // Sizes of 0xffffffff bytes or more need zip64 headers; smaller entries keep plain ones.
    const bool large = bytes.size() >= 0xffffffffLL;
    // A negative window size, -MAX_WBITS, gives raw deflate without a zlib header.
    bool whole = zipOpenNewFileInZip4_64(m_zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                         nullptr, Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                         Z_DEFAULT_STRATEGY, nullptr, 0, 0, kUtf8Names, large ? 1 : 0)
                 == ZIP_OK;
    constexpr qsizetype kPiece = 1 << 24;
    // Pieces of 16 MiB, because minizip takes an unsigned count; the loop stops at the first
    // refused write.
    for (qsizetype at = 0; whole && at < bytes.size(); at += kPiece) {
        const auto piece = unsigned(std::min(kPiece, bytes.size() - at));
        whole = zipWriteInFileInZip(m_zip, bytes.constData() + at, piece) == ZIP_OK;
    }
    // The entry is closed even after a failed open or write, and a failure at any of the three
    // steps marks the writer failed.
    whole = zipCloseFileInZip(m_zip) == ZIP_OK && whole;
    m_failed = !whole;
    return whole;
}

bool ZipWriter::close()
{
    if (!m_zip)
        return false;
    // m_zip is cleared so the destructor does not close again; success needs the directory written
    // and no entry failed.
    const bool closed = zipClose(m_zip, nullptr) == ZIP_OK;
    m_zip = nullptr;
    return closed && !m_failed;
}

} // namespace tarvique

#include "core/XlsxFile.h"

#include <QDir>
#include <QFileInfo>

#include <unzip.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarvique {

namespace {

// Past 4 GB a zip needs ZIP64, which a few old readers lack; workbooks of fewer rows than
// this stay well below that.
constexpr qint64 kRowsWithoutZip64 = 4'000'000;

QString sheetName(int number)
{
    return number == 1 ? QStringLiteral("关键词") : QStringLiteral("关键词 (%1)").arg(number);
}

// The file a path names, through a symbolic link, as QSaveFile writes it.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

// libxlsxwriter prints its failures on standard error besides returning them; the program
// tells them once, in its own words. While the library works, its stream discards. (Its
// printing is compiled into Debian's library: no option turns it off.)
class QuietLibrary
{
public:
    QuietLibrary()
    {
        if (FILE *sink = discarding())
            stderr = sink;
    }
    ~QuietLibrary() { stderr = m_stderr; }
    QuietLibrary(const QuietLibrary &) = delete;
    QuietLibrary &operator=(const QuietLibrary &) = delete;

private:
    static FILE *discarding()
    {
        static FILE *const sink = fopencookie(
            nullptr, "w", {.write = [](void *, const char *, size_t size) { return ssize_t(size); }});
        return sink;
    }

    FILE *const m_stderr = stderr;
};

// Whether every sheet of a finished workbook ends as a sheet ends. libxlsxwriter writes each
// sheet to a temporary file first without checking those writes: a size limit or a full disk
// cuts the sheet short while the zip around it is written whole.
bool hasWholeSheets(const QByteArray &path)
{
    const unzFile zip = unzOpen64(path.constData());
    if (!zip)
        return false;
    constexpr QByteArrayView kSheetEnd = "</worksheet>";
    bool whole = true;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (int at = unzGoToFirstFile(zip); whole && at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[256];
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            whole = false;
            break;
        }
        if (!QByteArrayView(name).startsWith("xl/worksheets/sheet") || unzOpenCurrentFile(zip) != UNZ_OK)
            continue;
        QByteArray tail;
        for (int read; (read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0;) {
            tail.append(buffer.constData(), read);
            tail.remove(0, std::max<qsizetype>(0, tail.size() - kSheetEnd.size()));
        }
        whole = unzCloseCurrentFile(zip) == UNZ_OK && tail.trimmed().endsWith(kSheetEnd);
    }
    unzClose(zip);
    return whole;
}

} // namespace

XlsxFile::XlsxFile(const QString &path, qint64 expectedRows)
    : m_straight(writesStraightInto(path)),
      m_target(m_straight ? path : resolvedTarget(path)),
      m_zip64(expectedRows > kRowsWithoutZip64),
      m_temporary((m_straight ? QDir::tempPath() : QFileInfo(m_target).absolutePath()) + QStringLiteral("/.")
                  + QFileInfo(m_target).fileName() + QStringLiteral(".XXXXXX"))
{
}

XlsxFile::~XlsxFile()
{
    discard();
}

bool XlsxFile::begin(const QList<QStringList> &headerRows)
{
    // The temporary file's name is taken now, so a folder that cannot be written fails here
    // with the system's reason.
    if (!m_temporary.open())
        return failWith(SaveError::ofSystem(m_temporary.errorString()));
    m_temporary.close();
    m_temporaryName = QFile::encodeName(m_temporary.fileName());
    m_folder = QFile::encodeName(QFileInfo(m_temporary.fileName()).absolutePath());
    lxw_workbook_options options{
        .constant_memory = LXW_TRUE, .tmpdir = m_folder.data(), .use_zip64 = m_zip64};
    const QuietLibrary quiet;
    m_workbook = workbook_new_opt(m_temporaryName.constData(), &options);
    if (m_workbook)
        m_bold = workbook_add_format(m_workbook);
    if (!m_bold)
        return failWith(SaveError{.reason = SaveError::NoMemory});
    format_set_bold(m_bold);
    m_headerRows = headerRows;
    return addSheet();
}

bool XlsxFile::addSheet()
{
    const QByteArray name = sheetName(++m_sheets).toUtf8();
    const QuietLibrary quiet;
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    if (!m_sheet)
        return failWith(SaveError::ofSystem(QString::fromLocal8Bit(std::strerror(errno))));
    m_row = 0;
    if (const lxw_error error = worksheet_set_column(m_sheet, 0, 0, 40, nullptr); error != LXW_NO_ERROR)
        return failWith(error);
    for (const QStringList &header : m_headerRows) {
        QList<QStringView> fields(header.begin(), header.end());
        if (!writeRow(fields.constData(), int(fields.size()), m_bold))
            return false;
    }
    return true;
}

bool XlsxFile::row(const TableRow &row)
{
    if (m_row == kRowsPerSheet && !addSheet())
        return false;
    return writeRow(row.fields.data(), row.count, nullptr);
}

bool XlsxFile::writeRow(const QStringView *fields, int count, lxw_format *format)
{
    for (int column = 0; column < count; ++column) {
        const QStringView field = fields[column];
        if (field.isEmpty())
            continue;
        if (field.size() > kMaxCellCharacters)
            return failWith(SaveError{.reason = SaveError::CellTooLong});
        m_cell = field.toUtf8();
        const QuietLibrary quiet;
        const lxw_error error =
            worksheet_write_string(m_sheet, m_row, lxw_col_t(column), m_cell.constData(), format);
        if (error != LXW_NO_ERROR)
            return failWith(error);
    }
    ++m_row;
    return true;
}

SaveResult XlsxFile::commit()
{
    if (!m_workbook)
        return m_failure;
    errno = 0;
    const lxw_error error = [this] {
        const QuietLibrary quiet;
        return workbook_close(m_workbook);
    }();
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR)
        failWith(error);
    else if (!hasWholeSheets(m_temporaryName))
        failWith(SaveError{.reason = SaveError::CutShort,
                           .system = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString()});
    else
        replaceTarget();
    if (!m_replaced)
        m_temporary.remove();
    return m_failure;
}

// Keeps the old file's permissions, as QSaveFile does, or gives a new one what the umask
// allows, then renames in one step.
bool XlsxFile::replaceTarget()
{
    if (m_straight)
        return copyIntoTarget();
    const QFileInfo old(m_target);
    m_temporary.setPermissions(old.exists() ? old.permissions() : newFilePermissions());
    if (std::rename(m_temporaryName.constData(), QFile::encodeName(m_target).constData()) != 0)
        return failWith(SaveError::ofSystem(QString::fromLocal8Bit(std::strerror(errno))));
    m_temporary.setAutoRemove(false);
    m_replaced = true;
    return true;
}

bool XlsxFile::copyIntoTarget()
{
    QFile workbook(QFile::decodeName(m_temporaryName));
    QFile target(m_target);
    if (!workbook.open(QIODevice::ReadOnly))
        return failWith(SaveError::ofSystem(workbook.errorString()));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failWith(SaveError::ofSystem(target.errorString()));
    TextWriter bytes(target, "UTF-8");
    for (QByteArray piece; !(piece = workbook.read(qint64(1) << 20)).isEmpty();) {
        if (!bytes.writeEncoded(piece))
            return failWith(bytes.error());
    }
    return workbook.error() == QFileDevice::NoError || failWith(SaveError::ofSystem(workbook.errorString()));
}

void XlsxFile::discard()
{
    if (m_replaced)
        return;
    if (m_workbook) {
        const QuietLibrary quiet;
        lxw_workbook_free(m_workbook);
    }
    m_workbook = nullptr;
    if (!m_temporaryName.isEmpty())
        m_temporary.remove();
}

// The library's reason, and the system's when it has one (a full disk, a size limit).
bool XlsxFile::failWith(int error)
{
    return failWith(SaveError{.reason = SaveError::Library,
                              .system = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString(),
                              .library = QString::fromUtf8(lxw_strerror(lxw_error(error)))});
}

bool XlsxFile::failWith(const SaveError &reason)
{
    m_failure = {SaveResult::Failed, reason};
    return false;
}

} // namespace tarvique

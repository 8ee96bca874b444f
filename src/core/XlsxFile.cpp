#include "core/XlsxFile.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace

XlsxFile::XlsxFile(const QString &path, qint64 expectedRows)
    : m_target(resolvedTarget(path)),
      m_zip64(expectedRows > kRowsWithoutZip64),
      m_temporary(QFileInfo(m_target).absolutePath() + QStringLiteral("/.") + QFileInfo(m_target).fileName()
                  + QStringLiteral(".XXXXXX"))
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
    m_folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    lxw_workbook_options options{
        .constant_memory = LXW_TRUE, .tmpdir = m_folder.data(), .use_zip64 = m_zip64};
    m_workbook = workbook_new_opt(m_temporaryName.constData(), &options);
    if (!m_workbook)
        return failWith(SaveError{.reason = SaveError::NoMemory});
    m_bold = workbook_add_format(m_workbook);
    format_set_bold(m_bold);
    m_headerRows = headerRows;
    return addSheet();
}

bool XlsxFile::addSheet()
{
    const QByteArray name = sheetName(++m_sheets).toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    if (!m_sheet)
        return failWith(SaveError::ofSystem(QString::fromLocal8Bit(std::strerror(errno))));
    m_row = 0;
    worksheet_set_column(m_sheet, 0, 0, 40, nullptr);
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
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR)
        failWith(error);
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
    const QFileInfo old(m_target);
    m_temporary.setPermissions(old.exists() ? old.permissions() : newFilePermissions());
    if (std::rename(m_temporaryName.constData(), QFile::encodeName(m_target).constData()) != 0)
        return failWith(SaveError::ofSystem(QString::fromLocal8Bit(std::strerror(errno))));
    m_temporary.setAutoRemove(false);
    m_replaced = true;
    return true;
}

void XlsxFile::discard()
{
    if (m_replaced)
        return;
    if (m_workbook)
        lxw_workbook_free(m_workbook);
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

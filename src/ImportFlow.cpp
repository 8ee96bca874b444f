#include "ImportFlow.h"

#include "ImportPrompts.h"
#include "ListSink.h"
#include "OffTheMainThread.h"
#include "Prompts.h"
#include "RunController.h"
#include "TextBox.h"
#include "Wording.h"
#include "core/LineList.h"
#include "core/Tidy.h"

#include <QFileInfo>
#include <QLocale>

using namespace tarvique;

namespace {

ImportResult readWhileBusy(const QString &path, const ImportOptions &options)
{
    return offTheMainThread([&] { return readKeywordFile(path, options); });
}

// 「kw.csv，GB18030 编码」, 「kw.xlsx」 or 「3 个文件」, and what was read otherwise than
// written: 「；kw.csv 第 2 行的引号没有配对，已按普通字符读取」
QString importSummary(const QStringList &paths, const QByteArray &encoding, const QStringList &notices)
{
    const QString name = QFileInfo(paths.constFirst()).fileName();
    QString summary = paths.size() != 1 ? QStringLiteral("%1 个文件").arg(paths.size())
                      : encoding.isEmpty()
                          ? name
                          : QStringLiteral("%1，%2 编码").arg(name, QString::fromLatin1(encoding));
    for (const QString &notice : notices)
        summary += u'；' + notice;
    return summary;
}

} // namespace

ImportFlow::ImportFlow(QWidget *window, RunController &runs, TextBox *keywords)
    : QObject(window),
      m_window(window),
      m_runs(runs),
      m_keywords(keywords)
{
}

void ImportFlow::chooseFiles()
{
    if (m_runs.isRunning())
        return;
    const QStringList paths = askImportFiles(m_window);
    if (!paths.isEmpty())
        importFiles(paths);
}

void ImportFlow::importFiles(const QStringList &paths)
{
    // While a run is under way it owns the boxes; nothing is imported meanwhile.
    if (m_runs.isRunning())
        return;
    QStringList keywords;
    QByteArray encoding;
    QStringList notices;
    for (const QString &path : paths) {
        const std::optional<ImportResult> read = readForImport(path);
        if (!read)
            return;
        keywords += read->keywords;
        encoding = read->encoding;
        if (read->strayQuoteLine > 0)
            notices.append(strayQuoteText(QFileInfo(path).fileName(), read->strayQuoteLine));
    }
    if (m_tidies)
        keywords = offTheMainThread([&] { return tidyKeywords(keywords); });
    putImported(keywords, importSummary(paths, encoding, notices));
}

// The file's keywords, after the user chose its encoding or column where that was needed;
// nothing when the user cancelled or the file could not be read (which was said).
std::optional<ImportResult> ImportFlow::readForImport(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Lines the tidying would empty are no keywords: a file of them is refused as empty.
    ImportOptions options{.tidy = m_tidies};
    ImportResult read = readWhileBusy(path, options);
    if (read.error == ImportError::UnknownEncoding) {
        options.encoding = askImportEncoding(m_window, name, read.sample);
        if (options.encoding.isEmpty())
            return std::nullopt;
        read = readWhileBusy(path, options);
    }
    if (read.ok() && read.columnCount() > 1) {
        const std::optional<ColumnChoice> choice = askImportColumn(m_window, name, read);
        if (!choice)
            return std::nullopt;
        if (choice->column != read.column || choice->header != read.header) {
            options.column = choice->column;
            options.header = choice->header;
            read = readWhileBusy(path, options);
        }
    }
    if (!read.ok()) {
        showImportFailure(m_window, path, importFailureText(read));
        return std::nullopt;
    }
    return read;
}

// The keywords into the secondary keywords' box, added at its end or in place of its text,
// as one undo step written in pieces.
void ImportFlow::putImported(const QStringList &keywords, const QString &summary)
{
    QString text = keywords.join(u'\n');
    const QString old = m_keywords->toPlainText();
    if (!old.isEmpty()) {
        switch (askImportDestination(m_window, linesOf(old).size(), keywords.size())) {
        case ImportDestination::Append:
            text = old + (old.endsWith(u'\n') ? QString() : QStringLiteral("\n")) + text;
            break;
        case ImportDestination::Replace:
            break;
        case ImportDestination::Cancel:
            return;
        }
    }
    const qsizetype count = keywords.size();
    emit keywordsHeld();
    SchemeRun *run = m_runs.start(std::make_unique<ListRewriteSink>(m_keywords, std::move(text)));
    connect(&m_runs, &RunController::completed, run, [this, count, summary] {
        emit statusMessage(
            QStringLiteral("已导入 %1 个关键词（%2）").arg(QLocale().toString(count), summary));
    });
    connect(&m_runs, &RunController::failed, run,
            [this](const QString &reason) { emit statusMessage(reason); });
    connect(&m_runs, &RunController::cancelled, run, [this] { emit statusMessage(cancelledImportText()); });
}

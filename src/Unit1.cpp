#include "Unit1.h"

#include "AdPane.h"
#include "CheckThreads.h"
#include "EditMenu.h"
#include "ImportPrompts.h"
#include "KeywordReader.h"
#include "ListSink.h"
#include "OptionsDialog.h"
#include "Prompts.h"
#include "SessionKeeper.h"
#include "core/Export.h"
#include "core/RunWriter.h"
#include "core/ExportWriter.h"
#include "core/LineList.h"
#include "core/PlatformCheck.h"
#include "core/PhraseGenerator.h"
#include "core/SchemeRun.h"
#include "core/Tidy.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStorageInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>

TForm1 *Form1 = nullptr;

using namespace tarvique;

namespace {

// The keywords of a pool as strings of their own.
QStringList keywordsIn(const KeywordPool<char16_t> &pool)
{
    QStringList keywords;
    keywords.reserve(pool.count());
    for (qsizetype at = 0; at < pool.count(); ++at)
        keywords.append(QStringView(pool.unitsOf(at), pool.lengthOf(at)).toString());
    return keywords;
}

// Boxes up to this size are read at once; larger ones in pieces, as the steps of a run.
constexpr qint64 kReadAtOnceCharacters = 4'000'000;

// Lists up to this many lines are checked at once; longer ones in steps, with progress.
constexpr qint64 kCheckAtOnceLines = 200'000;
// Counting a run's rule-breaking phrases takes about 5 ms per 1,000 keywords at most: a
// thread of its own for more than this.
constexpr qsizetype kCountAtOnceKeywords = 20'000;

// The check's view of an export not written yet: as if to the name the save dialog proposes.
CheckContext checkContextBeforeSaving(const ExportProfile &profile)
{
    return checkContextOf(profile, proposedExportName(QLocale::system(), QDate::currentDate(), extensionOf(profile.format)));
}

// "第 3 行" for the line at index 2.
QString lineName(qsizetype line)
{
    return QStringLiteral("第 %1 行").arg(line + 1);
}

} // namespace

TForm1::TForm1(const Addresses &addresses, const UpdateSite::Limits &updateLimits, QWidget *parent)
    : QWidget(parent),
      sd(new QFileDialog(this)),
      m_addresses(addresses),
      m_updateLimits(updateLimits)
{
    setUpExportDialog(sd);
    setupUi(this);
    setUpWindow();
    setUpPhraseCommands();
    setUpImport();
    setUpTextBoxes();
    setUpStatusBar();
    setUpRunControls();
    setUpSession();
    Form1 = this;
    FormCreate();
    // The web engine takes a while to start: the window is on screen first. A pane shown
    // without a page would make one at once, starting the engine.
    adweb1->hide();
    adweb2->hide();
    whenFirstOnScreen(this, [this] { setUpAdPanes(); });
}

TForm1::~TForm1()
{
    CheckThreads::instance().stopAll();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::setUpWindow()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(607, 468);
    move(190, 127);
    setWindowIcon(QIcon(QStringLiteral(":/tarvique.png")));
}

void TForm1::setUpTextBoxes()
{
    const QFont boxFont = fontWithCellHeight({QStringLiteral("Arial"), QStringLiteral("宋体")}, 14);
    Edit1->setFont(boxFont);
    // Chinese glyphs reach a row above and below the Latin cell; the 18-pixel box has just
    // that room inside its border.
    Edit1->setTextMargins(0, -1, 0, -1);
    for (QPlainTextEdit *box : {Memo2, Memo1}) {
        box->setFont(boxFont);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    installEditMenu(Memo2, {m_importAction, m_tidyAction});
    installEditMenu(Memo1, {m_dedupAction});
    vsb1->follow(Memo2);
    vbs2->follow(Memo1);
}

// The phrase options' controls: the join mode's quick choice, 整理, and 选项 with its menu.
void TForm1::setUpPhraseCommands()
{
    m_options = m_settings.phraseOptions();
    m_exportProfile = m_settings.exportProfile();
    m_checkOptions = m_settings.checkOptions();
    m_tidyAction = new QAction(QStringLiteral("整理副关键词"), this);
    m_dedupAction = new QAction(QStringLiteral("列表去重"), this);
    connect(m_tidyAction, &QAction::triggered, this, &TForm1::tidySecondaryKeywords);
    connect(m_dedupAction, &QAction::triggered, this, &TForm1::dedupList);
    connect(tidyKeywords, &QToolButton::clicked, this, &TForm1::tidySecondaryKeywords);
    auto *menu = new QMenu(optionsButton);
    menu->setObjectName(QStringLiteral("optionsMenu"));
    menu->addAction(m_dedupAction);
    m_exportAsAction = menu->addAction(QStringLiteral("导出为…"), this, &TForm1::exportAs);
    m_checkAction = menu->addAction(QStringLiteral("平台检查…"), this, &TForm1::checkListOnly);
    menu->addAction(QStringLiteral("选项…"), this, &TForm1::openOptions);
    optionsButton->setMenu(menu);
    connect(optionsButton, &QToolButton::clicked, this, &TForm1::openOptions);
    connect(joinMode, &QComboBox::activated, this, &TForm1::chooseJoinMode);
    showJoinMode();
}

namespace {

// The quick choice's entries: 空格连接, 无分隔, 智能连接, 自定义…
enum JoinModeEntry { BlankEntry, NoneEntry, SmartEntry, CustomEntry };

} // namespace

void TForm1::showJoinMode()
{
    switch (m_options.join) {
    case JoinMode::Blank:
        joinMode->setCurrentIndex(BlankEntry);
        break;
    case JoinMode::None:
        joinMode->setCurrentIndex(NoneEntry);
        break;
    case JoinMode::Smart:
    case JoinMode::SmartSpaced:
        joinMode->setCurrentIndex(SmartEntry);
        break;
    case JoinMode::Custom:
        joinMode->setCurrentIndex(CustomEntry);
        break;
    }
}

void TForm1::chooseJoinMode(int index)
{
    const JoinMode modes[] = {JoinMode::Blank, JoinMode::None, JoinMode::Smart};
    if (index == CustomEntry) {
        openOptions();
    } else if (index == SmartEntry && isSmart(m_options.join)) {
        // 智能连接 stands for both smart modes: choosing it again keeps the one set.
    } else if (index >= BlankEntry && index <= SmartEntry && m_options.join != modes[index]) {
        PhraseOptions options = m_options;
        options.join = modes[index];
        setPhraseOptions(options);
    }
    showJoinMode();
}

void TForm1::setPhraseOptions(const PhraseOptions &options)
{
    m_options = options;
    showJoinMode();
    reportSettingsWrite(m_settings.setPhraseOptions(options));
}

void TForm1::setTidiesImports(bool tidy)
{
    m_tidyImports = tidy;
    reportSettingsWrite(m_settings.setTidiesImports(tidy));
}

void TForm1::setExportProfile(const ExportProfile &profile)
{
    m_exportProfile = profile;
    reportSettingsWrite(m_settings.setExportProfile(profile));
}

void TForm1::setCheckOptions(const CheckOptions &options)
{
    m_checkOptions = options;
    reportSettingsWrite(m_settings.setCheckOptions(options));
}

// The last session's boxes are back before the window shows.
void TForm1::setUpSession()
{
    m_session = std::make_unique<SessionKeeper>(this, SessionKeeper::Boxes{Edit1, Memo2, Memo1});
    connect(m_session.get(), &SessionKeeper::said, this, &TForm1::showStatus);
    if (m_settings.restoresSession())
        m_session->restoreAndKeep();
}

void TForm1::setRestoresSession(bool restore)
{
    m_session->keep(restore);
    reportSettingsWrite(m_settings.setRestoresSession(restore));
}

void TForm1::reportSettingsWrite(bool written)
{
    if (written || m_toldSettingsUnwritable)
        return;
    m_toldSettingsUnwritable = true;
    showStatus(QStringLiteral("无法保存设置：%1 不可写，本次的选项只在程序运行期间有效。")
                   .arg(QDir::toNativeSeparators(m_settings.path())));
}

void TForm1::openOptions()
{
    OptionsDialog dialog(m_options, m_exportProfile, Edit1->text(), keywordLinesOf(Memo2->document()), this);
    dialog.setTidiesImports(m_tidyImports);
    dialog.setRestoresSession(m_settings.restoresSession());
    dialog.setCheckOptions(m_checkOptions);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setPhraseOptions(dialog.options());
    // Written only when changed, so the file holds the keys only once the user set them.
    if (dialog.tidiesImports() != m_tidyImports)
        setTidiesImports(dialog.tidiesImports());
    if (dialog.restoresSession() != m_settings.restoresSession())
        setRestoresSession(dialog.restoresSession());
    if (dialog.exportProfile() != m_exportProfile)
        setExportProfile(dialog.exportProfile());
    if (dialog.checkOptions() != m_checkOptions)
        setCheckOptions(dialog.checkOptions());
}

void TForm1::showStatus(const QString &message)
{
    sbar->showMessage(message, 8000);
}

void TForm1::tidySecondaryKeywords()
{
    TidyReport report;
    const QStringList tidy = tarvique::tidyKeywords(linesOf(Memo2->toPlainText()), &report);
    if (report.changedAnything())
        Memo2->replaceText(tidy.join(u'\n'));
    showStatus(report.message());
}

namespace {

// Reading and tidying a large file take a moment: the work runs on a thread of its own
// while the window goes on drawing under a busy cursor; input waits until it is done.
template <typename Work>
auto offTheMainThread(Work work)
{
    decltype(work()) result;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    QGuiApplication::restoreOverrideCursor();
    return result;
}

ImportResult readWhileBusy(const QString &path, const ImportOptions &options)
{
    return offTheMainThread([&] { return readKeywordFile(path, options); });
}

} // namespace

void TForm1::setUpImport()
{
    m_tidyImports = m_settings.tidiesImports();
    m_importAction = new QAction(QStringLiteral("从文件导入…"), this);
    connect(m_importAction, &QAction::triggered, this, &TForm1::chooseImportFiles);
    importKeywords->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(importKeywords, &QToolButton::clicked, this, &TForm1::chooseImportFiles);
    Memo2->setTakesKeywords(true);
    connect(Memo2, &TextBox::filesDropped, this, &TForm1::importFiles);
}

void TForm1::chooseImportFiles()
{
    if (m_run)
        return;
    const QStringList paths = askImportFiles(this);
    if (!paths.isEmpty())
        importFiles(paths);
}

void TForm1::importFiles(const QStringList &paths)
{
    // While a run is under way it owns the boxes; nothing is imported meanwhile.
    if (m_run)
        return;
    QStringList keywords;
    QByteArray encoding;
    for (const QString &path : paths) {
        const std::optional<ImportResult> read = readForImport(path);
        if (!read)
            return;
        keywords += read->keywords;
        encoding = read->encoding;
    }
    // 「（kw.csv，GB18030 编码）」, 「（kw.xlsx）」 or 「（3 个文件）」
    QString summary = QStringLiteral("%1 个文件").arg(paths.size());
    if (paths.size() == 1) {
        summary = QFileInfo(paths.constFirst()).fileName();
        if (!encoding.isEmpty())
            summary += QStringLiteral("，%1 编码").arg(QString::fromLatin1(encoding));
    }
    if (m_tidyImports)
        keywords = offTheMainThread([&] { return tarvique::tidyKeywords(keywords); });
    putImported(keywords, summary);
}

// The file's keywords, after the user chose its encoding or column where that was needed;
// nothing when the user cancelled or the file could not be read (which was said).
std::optional<ImportResult> TForm1::readForImport(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Lines the tidying would empty are no keywords: a file of them is refused as empty.
    ImportOptions options{.tidy = m_tidyImports};
    ImportResult read = readWhileBusy(path, options);
    if (read.error == ImportError::UnknownEncoding) {
        options.encoding = askImportEncoding(this, name, read.sample);
        if (options.encoding.isEmpty())
            return std::nullopt;
        read = readWhileBusy(path, options);
    }
    if (read.ok() && read.columnCount() > 1) {
        const std::optional<ColumnChoice> choice = askImportColumn(this, name, read);
        if (!choice)
            return std::nullopt;
        if (choice->column != read.column || choice->header != read.header) {
            options.column = choice->column;
            options.header = choice->header;
            read = readWhileBusy(path, options);
        }
    }
    if (!read.ok()) {
        showImportFailure(this, path, read.message);
        return std::nullopt;
    }
    return read;
}

// The keywords into the secondary keywords' box, added at its end or in place of its text,
// as one undo step written in pieces.
void TForm1::putImported(const QStringList &keywords, const QString &summary)
{
    QString text = keywords.join(u'\n');
    const QString old = Memo2->toPlainText();
    if (!old.isEmpty()) {
        switch (askImportDestination(this, linesOf(old).size(), keywords.size())) {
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
    m_whenCompleted = [this, count, summary] {
        showStatus(QStringLiteral("已导入 %1 个关键词（%2）").arg(QLocale().toString(count), summary));
    };
    holdKeywords(true);
    startRun(new SchemeRun(std::make_unique<ListRewriteSink>(Memo2, std::move(text)), this));
}

void TForm1::dedupList()
{
    if (m_run)
        return;
    auto sink = std::make_unique<ListDedupSink>(Memo1);
    const ListDedupSink *dedup = sink.get();
    m_whenCompleted = [this, dedup] {
        const ListDedup &result = dedup->result();
        showStatus(result.removed == 0 ? QStringLiteral("列表中没有重复的短语。")
                                       : QStringLiteral("删除重复 %1 行，剩余 %2 行。")
                                             .arg(QLocale().toString(result.removed),
                                                  QLocale().toString(result.remaining)));
    };
    startRun(new SchemeRun(std::move(sink), this));
}

void TForm1::setUpStatusBar()
{
    sbar->setSizeGripEnabled(false);
    bsSkinLinkLabel1->setLink(QStringLiteral("【点击查看帮助】"), m_addresses.help);
}

// The status bar's left side: the list's line count, and while a run is under way its
// progress and a cancel button (Esc does the same anywhere in the window).
void TForm1::setUpRunControls()
{
    m_lineCount = new QLabel(sbar);
    m_lineCount->setObjectName(QStringLiteral("lineCount"));
    m_lineCount->setFixedWidth(120);
    m_progress = new QProgressBar(sbar);
    m_progress->setObjectName(QStringLiteral("runProgress"));
    m_progress->setFixedWidth(150);
    m_cancel = new QPushButton(QStringLiteral("取消"), sbar);
    m_cancel->setObjectName(QStringLiteral("cancelRun"));
    m_cancel->setFixedWidth(48);
    sbar->addWidget(m_lineCount);
    sbar->addWidget(m_progress);
    sbar->addWidget(m_cancel);
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_run->cancel(); });
    connect(m_escape, &QShortcut::activated, this, [this] { m_run->cancel(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::showLineCount);
    setRunning(false);
    showLineCount();
}

void TForm1::showLineCount()
{
    m_lineCount->setText(QStringLiteral("共 %1 行").arg(QLocale().toString(listLineCount())));
}

// The panes' profile is made after the panes, so the window releases it after their pages.
void TForm1::setUpAdPanes()
{
    QWebEngineProfile *profile = createAdProfile(this);
    setUpAdPane(adweb1, profile);
    setUpAdPane(adweb2, profile);
    connect(adweb1->page(), &QWebEnginePage::newWindowRequested, this, &TForm1::adweb1NewWindow2);
    connect(adweb2->page(), &QWebEnginePage::newWindowRequested, this, &TForm1::adweb2NewWindow2);
    emit adPanesCreated();
    adweb1->load(m_addresses.ad1);
    adweb2->load(m_addresses.ad2);
    adweb1->show();
    adweb2->show();
}

// The panes load once the window is on screen (setUpAdPanes).
void TForm1::FormCreate()
{
    CheckThreads::instance().start(QThread::create(StartChkVer));
}

void StartChkVer()
{
    new TChkVer(QStringLiteral("10003"), QStringLiteral("vantorel.php"), Form1, Form1->updateSite());
}

// While the program is stopping the check, the answer is No without asking.
void AskForUpdate()
{
    if (CheckThreads::instance().isStopping())
        return;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        Form1, QStringLiteral(" "), QStringLiteral("软件版本已更新,是否下载新版软件?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        QDesktopServices::openUrl(Form1->addresses().download);
}

void TForm1::adweb1NewWindow2(QWebEngineNewWindowRequest &request)
{
    divertNewWindow(request, m_addresses.ad1Click);
}

void TForm1::adweb2NewWindow2(QWebEngineNewWindowRequest &request)
{
    divertNewWindow(request, m_addresses.ad2Click);
}

qint64 TForm1::listLineCount() const
{
    const QTextDocument *list = Memo1->document();
    const bool endsWithBreak = list->lastBlock().length() == 1;
    return list->blockCount() - (endsWithBreak ? 1 : 0);
}

void TForm1::runScheme(int wordsPerPhrase)
{
    if (m_run)
        return;
    if (m_options.tidyBeforeRun)
        tidySecondaryKeywords();
    const QString mainKeyword = Edit1->text();
    auto reader = std::make_unique<KeywordPoolSink>(Memo2->document());
    if (Memo2->document()->characterCount() <= kReadAtOnceCharacters) {
        reader->readAll();
        runOnKeywords(mainKeyword, reader->takePool(), wordsPerPhrase);
        return;
    }
    KeywordPoolSink *read = reader.get();
    m_whenCompleted = [this, read, mainKeyword, wordsPerPhrase] {
        runOnKeywords(mainKeyword, read->takePool(), wordsPerPhrase);
    };
    holdKeywords(true);
    startRun(new SchemeRun(std::move(reader), this));
}

void TForm1::runOnKeywords(const QString &mainKeyword, KeywordPool<char16_t> keywords, int wordsPerPhrase)
{
    const qsizetype keywordCount = keywords.count();
    const qint64 firstNumber = listLineCount() + 1;
    // Phrases left out would leave gaps in the engine's numbers: the list numbers them.
    const PhraseGenerator::Style style{.numbered = !skipsInRuns(), .join = m_options.join, .custom = m_options.custom};
    PhraseGenerator phrases(mainKeyword, std::move(keywords), wordsPerPhrase, firstNumber, style);
    if (phrases.total() == 0)
        return;
    const std::optional<qint64> length = phrases.totalLength();
    if (!length) {
        showRunTooLarge(this, approximateCombinationCount(keywordCount, wordsPerPhrase));
        return;
    }
    // The keywords as strings of their own, for the checks and a file, only when needed: a
    // long box has millions.
    const auto runOf = [&] {
        return RunPhrases{mainKeyword, keywordsIn(phrases.keywords()), wordsPerPhrase, m_options.join, m_options.custom};
    };
    const CheckContext context = checkContextBeforeSaving(m_exportProfile);
    const std::optional<RunPhrases> checkedRun = m_checkOptions.checks() ? std::optional(runOf()) : std::nullopt;
    const std::optional<RunCheckSummary> summary = checkedRun ? checkSummaryOf(*checkedRun, context) : std::nullopt;
    const QString checkSummary = summary ? summary->text : QString();
    if (!checkSummary.isEmpty())
        showStatus(checkSummary);
    const bool fitsList = *length < kListCharacterLimit - Memo1->document()->characterCount();
    if (!fitsList || phrases.total() > m_largeRunLines || *length > m_largeRunCharacters) {
        const qint64 listBytes = ListSink::bytesNeeded(phrases).value_or(0);
        switch (askAboutLargeRun(this, phrases.total(), listBytes, fitsList, checkSummary)) {
        case LargeRunChoice::ToFile:
            streamToFile(checkedRun ? *checkedRun : runOf());
            return;
        case LargeRunChoice::Cancel:
            return;
        case LargeRunChoice::ToList:
            break;
        }
    }
    if (!skipsInRuns()) {
        startRun(new SchemeRun(std::make_unique<ListSink>(Memo1, std::move(phrases)), this));
        return;
    }
    const SkipRules skip{m_checkOptions.current(), context};
    const RunPhrases &run = *checkedRun;
    auto sink = std::make_unique<ListSink>(
        Memo1, std::move(phrases), skip, firstNumber,
        RunVerdicts::of(run.mainKeyword, run.keywords, run.wordsPerPhrase, run.join, run.custom, skip.rules, context));
    const ListSink *list = sink.get();
    m_whenCompleted = [this, list] { showStatus(skippedMessage(list->skipped())); };
    startRun(new SchemeRun(std::move(sink), this));
}

bool TForm1::skipsInRuns() const
{
    return m_checkOptions.checks() && m_checkOptions.onViolation == ViolationAction::Skip;
}

// 「将生成 91,390 行，其中 1,204 行超过百度 40 字节的上限。」 and the count it says.
std::optional<RunCheckSummary> TForm1::checkSummaryOf(const RunPhrases &run, const CheckContext &context) const
{
    const auto summary = [&] {
        return runCheckSummary(run.mainKeyword, run.keywords, run.wordsPerPhrase, run.join, run.custom,
                               m_checkOptions.current(), context);
    };
    return run.keywords.size() > kCountAtOnceKeywords ? offTheMainThread(summary) : summary();
}

QString TForm1::skippedMessage(qint64 skipped) const
{
    return QStringLiteral("已跳过 %1 行不符合要求的短语（%2）。")
        .arg(QLocale().toString(skipped), platformTitle(m_checkOptions.platform));
}

// While the keywords are read in pieces their box holds still.
void TForm1::holdKeywords(bool hold)
{
    Memo2->setReadOnly(hold);
    tidyKeywords->setEnabled(!hold);
    m_tidyAction->setEnabled(!hold);
}

// The phrases go to a file, or the files of a split, as the export would write them in the
// kept profile, without passing the list.
void TForm1::streamToFile(const RunPhrases &run)
{
    ExportProfile profile = m_exportProfile;
    const qint64 total = combinationCount(run.keywords.size(), run.wordsPerPhrase);
    const QString path = askExportPath(profile, total);
    if (path.isEmpty())
        return;
    const QString unencodable = unencodablePart(run, profile, path);
    if (!unencodable.isNull()) {
        if (!agreeToSaveAsUtf8(this, unencodable, codecOf(profile.encoding)))
            return;
        profile.encoding = fallbackEncoding(profile.format);
        const QString stillUnencodable = unencodablePart(run, profile, path);
        if (!stillUnencodable.isNull()) {
            showUnencodableEvenInUtf8(this, stillUnencodable);
            return;
        }
    }
    std::optional<SkipRules> skip;
    if (m_checkOptions.checks()) {
        const SkipRules rules{m_checkOptions.current(), checkContextOf(profile, path)};
        const std::optional<ViolationAction> action = violationActionFor(run, rules.context);
        if (!action)
            return;
        if (*action == ViolationAction::Skip)
            skip = rules;
    }
    if (!fitsOnDisk(path, run, profile))
        return;
    std::unique_ptr<RunWriter> file = makeRunWriter(run, profile, path, skip);
    if (!file->open()) {
        showExportFailure(file->result(), profile);
        return;
    }
    const RunWriter *sink = file.get();
    m_whenFailed = [this, sink, profile] { showExportFailure(sink->result(), profile); };
    if (skip)
        m_whenCompleted = [this, sink] { showStatus(skippedMessage(sink->skipped())); };
    startRun(new SchemeRun(std::move(file), this), path);
}

// What a run written to a file does with the phrases that break the rules: as set, or as
// the user answers when some do; nothing when the user cancelled.
std::optional<ViolationAction> TForm1::violationActionFor(const RunPhrases &run, const CheckContext &context)
{
    if (m_checkOptions.onViolation != ViolationAction::Ask)
        return m_checkOptions.onViolation;
    const std::optional<RunCheckSummary> summary = checkSummaryOf(run, context);
    if (summary && summary->violations.count == 0)
        return ViolationAction::Export;
    return askAboutRunViolations(this, summary ? summary->text : QString());
}

// The text of the phrases as an estimate of any format's size: a workbook compresses its
// cells, the names and types of the bulk sheets add to each row.
bool TForm1::fitsOnDisk(const QString &path, const RunPhrases &run, const ExportProfile &profile)
{
    const EncodedPhraseGenerator phrases = exportPhrases(run.mainKeyword, run.keywords, run.wordsPerPhrase,
                                                         codecOf(profile.encoding), run.join, run.custom);
    const qint64 needed = phrases.totalLength().value_or(std::numeric_limits<qint64>::max());
    const qint64 available = QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable();
    if (available < 0 || needed < available)
        return true; // a disk that does not say lets the write itself tell
    showDiskTooSmall(this, path, needed, available);
    return false;
}

void TForm1::startRun(SchemeRun *run, const QString &path)
{
    m_run = run;
    connect(run, &SchemeRun::progressed, this, &TForm1::showRunProgress);
    connect(run, &SchemeRun::ended, this, [this, path](SchemeRun::Outcome outcome) { endRun(path, outcome); });
    setRunning(true);
    showRunProgress(0, run->total());
    run->start();
}

void TForm1::showRunProgress(qint64 produced, qint64 total)
{
    // A run with nothing to do has no share of it done.
    m_progress->setValue(total > 0 ? int(1000.0 * double(produced) / double(total)) : 0);
    m_progress->setFormat(QStringLiteral("%1 / %2").arg(QLocale().toString(produced), QLocale().toString(total)));
}

// What follows a completed run (the run proper after its keywords were read, a report)
// starts once this one is gone; the sink stays until the event loop deletes the run.
void TForm1::endRun(const QString &path, SchemeRun::Outcome outcome)
{
    SchemeRun *run = std::exchange(m_run, nullptr);
    run->deleteLater();
    const QString failure = run->sink().errorString();
    const std::function<void()> whenCompleted = std::exchange(m_whenCompleted, nullptr);
    const std::function<void()> whenFailed = std::exchange(m_whenFailed, nullptr);
    setRunning(false);
    holdKeywords(false);
    if (outcome == SchemeRun::Outcome::Failed && whenFailed)
        whenFailed();
    else if (outcome == SchemeRun::Outcome::Failed && !path.isEmpty())
        showSaveFailure(this, path, failure);
    else if (outcome == SchemeRun::Outcome::Failed)
        showStatus(failure);
    if (outcome == SchemeRun::Outcome::Completed && whenCompleted)
        whenCompleted();
    if (!m_run)
        emit runEnded();
}

// While a run is under way nothing else may change the list, so numbering never interleaves.
void TForm1::setRunning(bool running)
{
    for (QPushButton *command : {bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4,
                                 bsSkinButton5, btnExport})
        command->setEnabled(!running);
    m_dedupAction->setEnabled(!running);
    m_exportAsAction->setEnabled(!running);
    m_checkAction->setEnabled(!running);
    m_importAction->setEnabled(!running);
    importKeywords->setEnabled(!running);
    Memo1->setReadOnly(running);
    m_progress->setRange(0, 1000);
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    m_escape->setEnabled(running);
}

void TForm1::Button1Click()
{
    runScheme(1);
}

void TForm1::Button2Click()
{
    runScheme(2);
}

void TForm1::Button4Click()
{
    runScheme(3);
}

void TForm1::Button5Click()
{
    runScheme(4);
}

void TForm1::Button3Click()
{
    if (!m_run)
        Memo1->clearAsStep();
}

void TForm1::btnExportClick()
{
    exportList(m_exportProfile);
}

void TForm1::exportAs()
{
    if (m_run)
        return;
    const QString list = Memo1->toPlainText();
    QString firstPhrase;
    forEachExportPhrase(list, [&firstPhrase](QStringView phrase, bool first) {
        if (first)
            firstPhrase = phrase.toString();
    });
    const std::optional<ExportProfile> profile = askExportProfile(this, m_exportProfile, Edit1->text(), firstPhrase);
    if (profile)
        exportList(*profile);
}

void TForm1::exportList(const ExportProfile &profile)
{
    const QString list = Memo1->toPlainText();
    if (hasNothingToExport(list)) {
        showNothingToExport(this);
        return;
    }
    if (!m_checkOptions.checks()) {
        exportWhole(list, profile);
        return;
    }
    checkList(list, profile, [this, list, profile](const CheckFindings &findings, const std::vector<qint64> &violating) {
        exportChecked(list, profile, findings, violating);
    });
}

void TForm1::checkListOnly()
{
    if (m_run)
        return;
    if (!m_checkOptions.checks()) {
        showNoPlatformChosen(this);
        return;
    }
    const QString list = Memo1->toPlainText();
    if (hasNothingToExport(list)) {
        showStatus(QStringLiteral("关键词列表是空的，没有可检查的短语。"));
        return;
    }
    checkList(list, m_exportProfile, [this](const CheckFindings &findings, const std::vector<qint64> &) {
        CheckDialog dialog(findings, CheckDialog::Purpose::CheckOnly, this);
        dialog.exec();
    });
}

// Checks the phrases of the list as the export writes them: at once for a list of up to
// 200,000 lines, in steps with progress (Esc stops it) for a longer one. Then hands on what
// it found and the lines that break the rules.
void TForm1::checkList(const QString &list, const ExportProfile &profile,
                       std::function<void(const CheckFindings &, const std::vector<qint64> &)> then)
{
    const PlatformRules rules = m_checkOptions.current();
    const CheckContext context = checkContextBeforeSaving(profile);
    auto sink = std::make_unique<ListCheckSink>(list, rules, context);
    const ListCheckSink *checking = sink.get();
    const auto report = [list, profile, rules, context, checking, then] {
        const ListCheck &check = checking->check();
        const QString fileProblem = adgroupProblem(rules, profile, check.lines());
        const std::vector<qint64> &violating = check.violatingLines();
        const CheckFindings findings{rules.platform, check.lines(), check.violations(), fileProblem, check.listed(),
                                     [list, violating, rules, context, fileProblem] {
                                         return problemsTsv(fileProblem, problemsAt(list, violating, rules, context));
                                     }};
        then(findings, violating);
    };
    if (exportPhraseCount(list) <= kCheckAtOnceLines) {
        sink->takeNext(kNoCharacterLimit);
        report();
        return;
    }
    m_whenCompleted = report;
    startRun(new SchemeRun(std::move(sink), this));
}

void TForm1::exportChecked(const QString &list, const ExportProfile &profile, const CheckFindings &findings,
                           const std::vector<qint64> &violating)
{
    ViolationAction action = m_checkOptions.onViolation;
    if (findings.foundAnything() && action == ViolationAction::Ask) {
        const std::optional<ViolationAction> chosen = askAboutViolations(this, findings);
        if (!chosen)
            return;
        action = *chosen;
    }
    if (violating.empty() || action != ViolationAction::Skip) {
        exportWhole(list, profile);
        return;
    }
    const QString kept = listWithout(list, violating);
    if (hasNothingToExport(kept)) {
        showEveryLineBreaksRules(this, platformTitle(findings.platform));
        return;
    }
    exportWhole(kept, profile, skippedMessage(qint64(violating.size())));
}

// Asks where, then writes the list; says `afterwards` in the status bar once it is saved.
void TForm1::exportWhole(const QString &list, const ExportProfile &profile, const QString &afterwards)
{
    const QString path = askExportPath(profile, exportPhraseCount(list));
    if (!path.isEmpty() && writeExport(path, list, profile) && !afterwards.isEmpty())
        showStatus(afterwards);
}

// The save dialog for the profile's format with the date's name proposed, then one question
// before replacing the file, or any of the files of a split; an empty path when the user
// stopped at either.
QString TForm1::askExportPath(const ExportProfile &profile, qint64 phraseCount)
{
    setExportDialogFormat(sd, profile.format);
    sd->selectFile(proposedExportName(QLocale::system(), QDate::currentDate(), extensionOf(profile.format)));
    if (sd->exec() != QDialog::Accepted || sd->selectedFiles().isEmpty())
        return {};
    const QString path = sd->selectedFiles().constFirst();
    const QStringList paths = exportPaths(path, profile, phraseCount);
    const qsizetype existing = std::count_if(paths.begin(), paths.end(), [](const QString &file) {
        return QFileInfo::exists(file);
    });
    if (existing == 0)
        return path;
    if (profile.split == 0)
        return confirmOverwrite(this, path) ? path : QString();
    return confirmOverwriteFiles(this, paths.size(), existing) ? path : QString();
}

bool TForm1::writeExport(const QString &path, const QString &list, ExportProfile profile)
{
    ExportResult result = saveListExport(path, list, profile, Edit1->text());
    if (result.outcome == SaveResult::Unencodable) {
        const qsizetype line = firstUnencodableLine(exportTextOf(list), codecOf(profile.encoding));
        const QString where = line >= 0 ? lineName(line) : QStringLiteral("推广计划或单元的名称");
        if (!agreeToSaveAsUtf8(this, where, codecOf(profile.encoding)))
            return false;
        profile.encoding = fallbackEncoding(profile.format);
        result = saveListExport(path, list, profile, Edit1->text());
        if (result.outcome == SaveResult::Unencodable) {
            showUnencodableEvenInUtf8(this, lineName(firstUnencodableLine(exportTextOf(list), "UTF-8")));
            return false;
        }
    }
    if (result.outcome == SaveResult::Failed)
        showExportFailure(result, profile);
    if (result.outcome == SaveResult::Saved)
        m_session->listExported();
    return result.outcome == SaveResult::Saved;
}

// The file that failed and why; for a split, how many files were written before it.
void TForm1::showExportFailure(const ExportResult &result, const ExportProfile &profile)
{
    if (profile.split > 0)
        showSplitSaveFailure(this, result.filesWritten, result.failedPath, result.error);
    else
        showSaveFailure(this, result.failedPath, result.error);
}

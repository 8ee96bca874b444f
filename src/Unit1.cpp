#include "Unit1.h"

#include "AdPane.h"
#include "CheckThreads.h"
#include "EditMenu.h"
#include "core/Export.h"
#include "core/FileSink.h"
#include "core/LineList.h"
#include "core/PhraseGenerator.h"
#include "Prompts.h"
#include "core/SchemeRun.h"
#include "ListSink.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStorageInfo>
#include <QTextBlock>
#include <QTextCursor>

TForm1 *Form1 = nullptr;

using namespace tarvique;

namespace {

// Where a phrase built from these keywords could not be written in the encoding, or a
// null string when every phrase can.
QString unencodableKeyword(const QString &mainKeyword, const QStringList &keywords,
                           const QByteArray &encoding)
{
    if (firstUnencodableLine(mainKeyword, encoding) >= 0)
        return QStringLiteral("主关键词");
    const qsizetype at = firstUnencodableLine(keywords.join(u'\n'), encoding);
    return at < 0 ? QString() : QStringLiteral("副关键词“%1”").arg(keywords[at]);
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
    setUpTextBoxes();
    setUpStatusBar();
    setUpRunControls();
    setUpAdPanes();
    Form1 = this;
    FormCreate();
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
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("宋体")});
    boxFont.setPixelSize(14);
    Edit1->setFont(boxFont);
    for (QPlainTextEdit *box : {Memo2, Memo1}) {
        box->setFont(boxFont);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        installEditMenu(box);
    }
    Memo2->verticalScrollBar()->setObjectName(QStringLiteral("vsb1"));
    Memo1->verticalScrollBar()->setObjectName(QStringLiteral("vbs2"));
}

void TForm1::setUpStatusBar()
{
    sbar->setSizeGripEnabled(false);
    bsSkinLinkLabel1->setText(QStringLiteral("【点击查看帮助】") + m_addresses.help.toString()
                              + QLatin1Char(' '));
    bsSkinLinkLabel1->setUrl(m_addresses.help);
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
    connect(Memo1->document(), &QTextDocument::contentsChanged, this, &TForm1::showLineCount);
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
}

void TForm1::FormCreate()
{
    CheckThreads::instance().start(QThread::create(StartChkVer));
    adweb1->load(m_addresses.ad1);
    adweb2->load(m_addresses.ad2);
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
    const QString mainKeyword = Edit1->text();
    const QStringList keywords = keywordsOf(Memo2->toPlainText());
    PhraseGenerator phrases(mainKeyword, keywords, wordsPerPhrase, listLineCount() + 1);
    if (phrases.total() == 0)
        return;
    const std::optional<qint64> length = phrases.totalLength();
    if (!length) {
        showRunTooLarge(this, approximateCombinationCount(keywords.size(), wordsPerPhrase));
        return;
    }
    const bool fitsList = *length < kListCharacterLimit - Memo1->document()->characterCount();
    if (!fitsList || phrases.total() > m_largeRunLines || *length > m_largeRunCharacters) {
        const qint64 listBytes = ListSink::bytesNeeded(phrases).value_or(0);
        switch (askAboutLargeRun(this, phrases.total(), listBytes, fitsList)) {
        case LargeRunChoice::ToFile:
            streamToFile(mainKeyword, keywords, wordsPerPhrase);
            return;
        case LargeRunChoice::Cancel:
            return;
        case LargeRunChoice::ToList:
            break;
        }
    }
    startRun(new SchemeRun(std::make_unique<ListSink>(Memo1, std::move(phrases)), this));
}

// The phrases go to a file as the export would write them, without passing the list.
void TForm1::streamToFile(const QString &mainKeyword, const QStringList &keywords, int wordsPerPhrase)
{
    const QString path = askExportPath();
    if (path.isEmpty())
        return;
    QByteArray encoding = systemEncodingName();
    const QString unencodable = unencodableKeyword(mainKeyword, keywords, encoding);
    if (!unencodable.isNull()) {
        if (!agreeToSaveAsUtf8(this, unencodable, encoding))
            return;
        encoding = QByteArrayLiteral("UTF-8");
        const QString stillUnencodable = unencodableKeyword(mainKeyword, keywords, encoding);
        if (!stillUnencodable.isNull()) {
            showUnencodableEvenInUtf8(this, stillUnencodable);
            return;
        }
    }
    EncodedPhraseGenerator phrases = exportPhrases(mainKeyword, keywords, wordsPerPhrase, encoding);
    if (!fitsOnDisk(path, phrases))
        return;
    auto file = std::make_unique<FileSink>(path, encoding, std::move(phrases));
    if (!file->open()) {
        showSaveFailure(this, path, file->errorString());
        return;
    }
    startRun(new SchemeRun(std::move(file), this), path);
}

bool TForm1::fitsOnDisk(const QString &path, const EncodedPhraseGenerator &phrases)
{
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
    connect(run, &SchemeRun::ended, this, [this, path] { endRun(path); });
    setRunning(true);
    showRunProgress(0, run->total());
    run->start();
}

void TForm1::showRunProgress(qint64 produced, qint64 total)
{
    m_progress->setValue(int(produced * 1000 / total));
    m_progress->setFormat(QStringLiteral("%1 / %2").arg(QLocale().toString(produced), QLocale().toString(total)));
}

void TForm1::endRun(const QString &path)
{
    const QString failure = m_run->sink().errorString();
    m_run->deleteLater();
    m_run = nullptr;
    setRunning(false);
    if (!failure.isEmpty())
        showSaveFailure(this, path, failure);
    emit runEnded();
}

// While a run is under way nothing else may change the list, so numbering never interleaves.
void TForm1::setRunning(bool running)
{
    for (QPushButton *command : {bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4,
                                 bsSkinButton5, btnExport})
        command->setEnabled(!running);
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
        Memo1->clear();
}

void TForm1::btnExportClick()
{
    const QString list = Memo1->toPlainText();
    if (hasNothingToExport(list)) {
        showNothingToExport(this);
        return;
    }
    const QString path = askExportPath();
    if (!path.isEmpty())
        writeExport(path, list);
}

// The save dialog with the date's name proposed, then the question before replacing a
// file; an empty path when the user stopped at either.
QString TForm1::askExportPath()
{
    sd->selectFile(proposedExportName(QLocale::system(), QDate::currentDate()));
    if (sd->exec() != QDialog::Accepted || sd->selectedFiles().isEmpty())
        return {};
    const QString path = sd->selectedFiles().constFirst();
    if (QFileInfo::exists(path) && !confirmOverwrite(this, path))
        return {};
    return path;
}

void TForm1::writeExport(const QString &path, const QString &list)
{
    const QByteArray encoding = systemEncodingName();
    SaveResult result = saveExportFile(path, list, encoding);
    if (result.outcome == SaveResult::Unencodable) {
        const qsizetype line = firstUnencodableLine(exportTextOf(list), encoding);
        if (!agreeToSaveAsUtf8(this, lineName(line), encoding))
            return;
        result = saveExportFile(path, list, QByteArrayLiteral("UTF-8"));
        if (result.outcome == SaveResult::Unencodable) {
            showUnencodableEvenInUtf8(this, lineName(firstUnencodableLine(exportTextOf(list), "UTF-8")));
            return;
        }
    }
    if (result.outcome == SaveResult::Failed)
        showSaveFailure(this, path, result.error);
}

#include "Unit1.h"

#include "AdPane.h"
#include "CheckThreads.h"
#include "EditMenu.h"
#include "ExportFlow.h"
#include "FindBar.h"
#include "ImportFlow.h"
#include "KeywordReader.h"
#include "MixerWindow.h"
#include "OptionsDialog.h"
#include "ProjectFlow.h"
#include "Prompts.h"
#include "RunController.h"
#include "SchemeFlow.h"
#include "SessionKeeper.h"
#include "Wording.h"
#include "core/LineList.h"
#include "core/Tidy.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThread>

TForm1 *Form1 = nullptr;

using namespace tarvique;

TForm1::TForm1(const Addresses &addresses, const UpdateSite::Limits &updateLimits, QWidget *parent)
    : QWidget(parent),
      sd(new QFileDialog(this)),
      m_addresses(addresses),
      m_updateLimits(updateLimits)
{
    setUpExportDialog(sd);
    setupUi(this);
    setUpWindow();
    setUpFlows();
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
    prepareSurfaceForAdPanes(this);
    whenFirstOnScreen(this, [this] { setUpAdPanes(); });
}

TForm1::~TForm1()
{
    m_mixer->flushState(); // kept by the session as the program ends
    CheckThreads::instance().stopAll();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::setUpWindow()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(607, 468);
    move(190, 127);
    setWindowIcon(QIcon(QStringLiteral(":/tarvique.png")));
}

// The window's flows: runs into the list, the export, the import, and the one run under way.
void TForm1::setUpFlows()
{
    m_runs = new RunController(this);
    m_exports = new ExportFlow(this, sd, *m_runs, Memo1, Edit1, m_exportProfile, m_checkOptions, m_settings);
    m_imports = new ImportFlow(this, *m_runs, Memo2);
    m_schemes =
        new SchemeFlow(this, *m_runs, *m_exports, Memo1, Memo2, m_options, m_checkOptions, m_exportProfile);
    connect(m_exports, &ExportFlow::statusMessage, this, &TForm1::showStatus);
    connect(m_imports, &ImportFlow::statusMessage, this, &TForm1::showStatus);
    connect(m_schemes, &SchemeFlow::statusMessage, this, &TForm1::showStatus);
    connect(m_imports, &ImportFlow::keywordsHeld, this, [this] { holdKeywords(true); });
    connect(m_schemes, &SchemeFlow::keywordsHeld, this, [this] { holdKeywords(true); });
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
    new FindBar(Memo2);
    new FindBar(Memo1);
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
    setUpMixer(menu);
    menu->addAction(QStringLiteral("选项…"), this, &TForm1::openOptions);
    setUpProjects(menu);
    optionsButton->setMenu(menu);
    connect(optionsButton, &QToolButton::clicked, this, &TForm1::openOptions);
    connect(joinMode, &QComboBox::activated, this, &TForm1::chooseJoinMode);
    showJoinMode();
}

// Campaign projects, their commands at the end of 选项's menu and their name at the left end
// of the status bar. Another project's settings are taken as a whole.
void TForm1::setUpProjects(QMenu *menu)
{
    auto *status = new QLabel(sbar);
    sbar->insertWidget(0, status);
    m_projects = new ProjectFlow(this, *m_runs, m_settings, status);
    m_projects->addActions(menu);
    connect(m_projects, &ProjectFlow::settingsReplaced, this, [this] {
        m_options = m_settings.phraseOptions();
        m_exportProfile = m_settings.exportProfile();
        m_checkOptions = m_settings.checkOptions();
        showJoinMode();
    });
    connect(m_projects, &ProjectFlow::defaultsWritten, this, &TForm1::reportSettingsWrite);
    connect(m_projects, &ProjectFlow::keywordsHeld, this, [this] { holdKeywords(true); });
    connect(m_projects, &ProjectFlow::statusMessage, this, &TForm1::showStatus);
    connect(m_projects, &ProjectFlow::settingsReplaced, this, [this] {
        if (m_projects->isOpen())
            m_mixer->setState(mixerFromJson(m_projects->mixer()));
    });
    connect(m_mixer, &MixerWindow::edited, m_projects, &ProjectFlow::noteMixerEdited);
    connect(m_mixer, &MixerWindow::stateChanged, m_projects,
            [this] { m_projects->noteMixerChanged(mixerJson(m_mixer->state())); });
    connect(m_projects, &ProjectFlow::aboutToReadMixer, m_mixer, &MixerWindow::flushState);
}

// 多列组合: its window is made with the main one, so that its state is there to keep and to
// restore whether or not it was ever shown.
void TForm1::setUpMixer(QMenu *menu)
{
    m_mixer = new MixerWindow(this, *m_runs, *m_schemes, m_settings);
    m_mixer->setTidiesImports(m_settings.tidiesImports());
    connect(m_exports, &ExportFlow::statusMessage, m_mixer, &MixerWindow::showStatus);
    QAction *open = menu->addAction(QStringLiteral("多列组合…"), this, &TForm1::openMixer);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    addAction(open);
}

void TForm1::openMixer()
{
    m_mixer->show();
    m_mixer->raise();
    m_mixer->activateWindow();
}

namespace {

// The quick choice's entries: 空格连接, 无分隔, 智能连接, 自定义…
enum JoinModeEntry { BlankEntry, NoneEntry, SmartEntry, CustomEntry };

} // namespace

// 智能连接 stands for both smart modes; the tool tip tells which one is set.
void TForm1::showJoinMode()
{
    joinMode->setToolTip(QStringLiteral("主关键词与副关键词之间的连接方式")
                         + (m_options.join == JoinMode::SmartSpaced
                                ? QStringLiteral("：智能连接（中英文间加空格）")
                                : QString()));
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
    const bool changed = options != m_options;
    m_options = options;
    showJoinMode();
    reportSettingsWrite(m_settings.setPhraseOptions(options));
    if (changed)
        m_projects->noteSettingsChanged();
}

void TForm1::setTidiesImports(bool tidy)
{
    m_imports->setTidies(tidy);
    m_mixer->setTidiesImports(tidy);
    reportSettingsWrite(m_settings.setTidiesImports(tidy));
}

void TForm1::setExportProfile(const ExportProfile &profile)
{
    const bool changed = profile != m_exportProfile;
    m_exportProfile = profile;
    reportSettingsWrite(m_settings.setExportProfile(profile));
    if (changed)
        m_projects->noteSettingsChanged();
}

void TForm1::setCheckOptions(const CheckOptions &options)
{
    const bool changed = options != m_checkOptions;
    m_checkOptions = options;
    reportSettingsWrite(m_settings.setCheckOptions(options));
    if (changed)
        m_projects->noteSettingsChanged();
}

// The last session's boxes, and the project open with them, are back before the window
// shows.
void TForm1::setUpSession()
{
    m_session = std::make_unique<SessionKeeper>(this, SessionKeeper::Boxes{Edit1, Memo2, Memo1});
    connect(m_session.get(), &SessionKeeper::said, this, &TForm1::showStatus);
    connect(m_exports, &ExportFlow::listSaved, m_session.get(), &SessionKeeper::listExported);
    connect(m_projects, &ProjectFlow::stateChanged, m_session.get(),
            [this] { m_session->keepProject(m_projects->sessionText()); });
    connect(m_mixer, &MixerWindow::stateChanged, m_session.get(),
            [this] { m_session->keepMixer(mixerText(m_mixer->state())); });
    connect(m_session.get(), &SessionKeeper::aboutToSave, m_mixer, &MixerWindow::flushState);
    if (!m_settings.restoresSession())
        return;
    m_session->restoreAndKeep();
    if (!m_session->mixer().isEmpty())
        m_mixer->setState(mixerFromText(m_session->mixer()));
    m_projects->restore(m_session->project());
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
    dialog.offerMakingDefaults(m_projects->isOpen());
    dialog.setTidiesImports(tidiesImports());
    dialog.setRestoresSession(m_settings.restoresSession());
    dialog.setCheckOptions(m_checkOptions);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setPhraseOptions(dialog.options());
    // Written only when changed, so the file holds the keys only once the user set them.
    if (dialog.tidiesImports() != tidiesImports())
        setTidiesImports(dialog.tidiesImports());
    if (dialog.restoresSession() != m_settings.restoresSession())
        setRestoresSession(dialog.restoresSession());
    if (dialog.exportProfile() != m_exportProfile)
        setExportProfile(dialog.exportProfile());
    if (dialog.checkOptions() != m_checkOptions)
        setCheckOptions(dialog.checkOptions());
    if (dialog.makesDefaults())
        m_projects->makeDefaults();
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
    showStatus(tidyReportText(report));
}

void TForm1::setUpImport()
{
    m_imports->setTidies(m_settings.tidiesImports());
    m_importAction = new QAction(QStringLiteral("从文件导入…"), this);
    connect(m_importAction, &QAction::triggered, this, &TForm1::chooseImportFiles);
    importKeywords->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(importKeywords, &QToolButton::clicked, this, &TForm1::chooseImportFiles);
    Memo2->setTakesKeywords(true);
    connect(Memo2, &TextBox::filesDropped, this, &TForm1::importFiles);
}

void TForm1::chooseImportFiles()
{
    m_imports->chooseFiles();
}

void TForm1::importFiles(const QStringList &paths)
{
    m_imports->importFiles(paths);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_projects->mayLeave())
        QWidget::closeEvent(event);
    else
        event->ignore();
}

bool TForm1::tidiesImports() const
{
    return m_imports->tidies();
}

void TForm1::dedupList()
{
    m_schemes->dedupList();
}

void TForm1::setUpStatusBar()
{
    sbar->setSizeGripEnabled(false);
    bsSkinLinkLabel1->setLink(QStringLiteral("【点击查看帮助】"), m_addresses.help);
    sbar->setAside(bsSkinLinkLabel1);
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
    connect(m_cancel, &QPushButton::clicked, m_runs, &RunController::cancel);
    connect(m_escape, &QShortcut::activated, m_runs, &RunController::cancel);
    connect(m_runs, &RunController::runningChanged, this, &TForm1::setRunning);
    connect(m_runs, &RunController::progressed, this, &TForm1::showRunProgress);
    connect(m_runs, &RunController::ended, this, &TForm1::runEnded);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::showLineCount);
    connect(Memo2, &QPlainTextEdit::textChanged, this, &TForm1::showKeywordCount);
    setRunning(false);
    showLineCount();
    showKeywordCount();
}

void TForm1::showLineCount()
{
    m_lineCount->setText(QStringLiteral("共 %1 行").arg(QLocale().toString(listLineCount())));
}

// From the box's line count, not its text: each key typed into a long box stays cheap. A
// count of six digits takes a smaller type rather than running under 导入.
void TForm1::showKeywordCount()
{
    const QString text =
        QStringLiteral("副关键词（%1）").arg(groupedNumber(SchemeFlow::lineCountOf(Memo2->document())));
    QFont font = this->font();
    constexpr int kSmallestPixels = 9;
    while (font.pixelSize() > kSmallestPixels
           && QFontMetrics(font).horizontalAdvance(text) > bsSkinStdLabel2->width())
        font.setPixelSize(font.pixelSize() - 1);
    bsSkinStdLabel2->setFont(font);
    bsSkinStdLabel2->setText(text);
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
    const QMessageBox::StandardButton answer =
        QMessageBox::question(Form1, QStringLiteral(" "), QStringLiteral("软件版本已更新,是否下载新版软件?"),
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
    return SchemeFlow::lineCountOf(Memo1->document());
}

bool TForm1::isRunning() const
{
    return m_runs->isRunning();
}

void TForm1::setLargeRunThreshold(qint64 lines, qint64 characters)
{
    m_schemes->setLargeRunThresholds({.lines = lines, .characters = characters});
}

void TForm1::runScheme(int wordsPerPhrase)
{
    if (m_runs->isRunning())
        return;
    if (m_options.tidyBeforeRun)
        tidySecondaryKeywords();
    m_schemes->generate(Edit1->text(), wordsPerPhrase);
}

// While the keywords are read in pieces their box holds still.
void TForm1::holdKeywords(bool hold)
{
    Memo2->setReadOnly(hold);
    tidyKeywords->setEnabled(!hold);
    m_tidyAction->setEnabled(!hold);
}

void TForm1::showRunProgress(qint64 produced, qint64 total)
{
    // A run with nothing to do has no share of it done.
    m_progress->setValue(total > 0 ? int(1000.0 * double(produced) / double(total)) : 0);
    m_progress->setFormat(
        QStringLiteral("%1 / %2").arg(QLocale().toString(produced), QLocale().toString(total)));
}

// While a run is under way nothing else may change the list, so numbering never interleaves;
// a box held for the run is free again once it ends.
void TForm1::setRunning(bool running)
{
    if (!running)
        holdKeywords(false);
    for (QPushButton *command :
         {bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, btnExport})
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
    // The help link steps aside while the progress takes the left: the run's messages keep
    // their room.
    bsSkinLinkLabel1->setVisible(!running);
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
    if (m_runs->isRunning())
        return;
    Memo1->clearAsStep();
    // What was said about the list's phrases no longer holds.
    sbar->clearMessage();
}

void TForm1::btnExportClick()
{
    m_exports->exportList(m_exportProfile);
}

void TForm1::exportAs()
{
    m_exports->exportAs();
}

void TForm1::checkListOnly()
{
    m_exports->checkListOnly();
}

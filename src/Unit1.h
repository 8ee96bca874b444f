#pragma once

#include "Addresses.h"
#include "CheckDialog.h"
#include "ChkVerUnit.h"
#include "core/RunWriter.h"
#include "core/KeywordImport.h"
#include "core/PhraseGenerator.h"
#include "core/SchemeRun.h"
#include "core/Settings.h"

#include <QWidget>

#include <functional>
#include <optional>

#include "ui_Unit1.h"

class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QWebEngineNewWindowRequest;
class SchemeRun;
class SessionKeeper;

// The program's one window: keyword inputs, scheme commands, the numbered keyword list.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(const tarvique::Addresses &addresses = tarvique::Addresses::fromBuild(),
                    const UpdateSite::Limits &updateLimits = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    QFileDialog *sd; // the export's save dialog

    const tarvique::Addresses &addresses() const { return m_addresses; }
    // Where and within which limits the update check asks; fixed once the window exists.
    UpdateSite updateSite() const { return {m_addresses.updateBase, m_updateLimits}; }

    // Lines of the keyword list as the schemes count them (a final empty line is not one).
    qint64 listLineCount() const;

    // A scheme run is under way: its lines go into the list (or a file) chunk by chunk.
    bool isRunning() const { return m_run != nullptr; }
    // Runs of more lines or characters than these ask first whether to write them to a
    // file instead.
    void setLargeRunThreshold(qint64 lines, qint64 characters = 64'000'000)
    {
        m_largeRunLines = lines;
        m_largeRunCharacters = characters;
    }
    // The list never holds more characters than this: the text box counts in 32 bits.
    static constexpr qint64 kListCharacterLimit = 1LL << 30;

    const tarvique::PhraseOptions &phraseOptions() const { return m_options; }
    // Takes new options and writes them to the settings file at once.
    void setPhraseOptions(const tarvique::PhraseOptions &options);

    // 整理: tidies the secondary keywords as one undo step and says what changed.
    void tidySecondaryKeywords();
    // 列表去重: removes repeated phrases from the list, renumbering it, as one undo step.
    void dedupList();
    // 选项: the options dialog.
    void openOptions();

    const tarvique::ExportProfile &exportProfile() const { return m_exportProfile; }
    // Takes a new export profile and writes it to the settings file at once.
    void setExportProfile(const tarvique::ExportProfile &profile);
    const tarvique::CheckOptions &checkOptions() const { return m_checkOptions; }
    // Takes new platform checks and writes them to the settings file at once.
    void setCheckOptions(const tarvique::CheckOptions &options);
    // 导出为…: one export of the list in a profile chosen for it; the kept profile stays.
    void exportAs();
    // 平台检查…: checks the list against the platform set, as its export would write it,
    // and shows what breaks the rules; writes nothing.
    void checkListOnly();
    // 导入: asks for keyword files and imports them into the secondary keywords.
    void chooseImportFiles();
    // Imports the files' keywords, in order, into the secondary keywords as one undo step,
    // asking whether to append or replace when the box has text. A file that cannot be
    // read is named with the reason, and the box stays as it was.
    void importFiles(const QStringList &paths);
    // 导入时整理: imported keywords are tidied (on unless set off).
    bool tidiesImports() const { return m_tidyImports; }
    void setTidiesImports(bool tidy);
    // 启动时恢复上次的内容: the boxes are kept for the next start (on unless set off).
    void setRestoresSession(bool restore);
    SessionKeeper *session() const { return m_session.get(); }

signals:
    void runEnded();
    // The ad panes have their pages, just after the window first came on screen; they load
    // them right after this.
    void adPanesCreated();

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void btnExportClick();
    void FormCreate();
    void adweb1NewWindow2(QWebEngineNewWindowRequest &request);
    void adweb2NewWindow2(QWebEngineNewWindowRequest &request);

private:
    void setUpWindow();
    void setUpTextBoxes();
    void setUpStatusBar();
    void setUpAdPanes();
    void setUpRunControls();
    void setUpPhraseCommands();
    void setUpImport();
    void setUpSession();
    std::optional<tarvique::ImportResult> readForImport(const QString &path);
    void putImported(const QStringList &keywords, const QString &summary);
    void reportSettingsWrite(bool written);
    void showJoinMode();
    void chooseJoinMode(int index);
    void showStatus(const QString &message);
    void runScheme(int wordsPerPhrase);
    void runOnKeywords(const QString &mainKeyword, tarvique::KeywordPool<char16_t> keywords, int wordsPerPhrase);
    bool skipsInRuns() const;
    void holdKeywords(bool hold);
    void streamToFile(const tarvique::RunPhrases &run);
    bool fitsOnDisk(const QString &path, const tarvique::RunPhrases &run,
                    const tarvique::ExportProfile &profile);
    void startRun(SchemeRun *run, const QString &path = {});
    void showRunProgress(qint64 produced, qint64 total);
    void endRun(const QString &path, SchemeRun::Outcome outcome);
    void setRunning(bool running);
    void showLineCount();
    void exportList(const tarvique::ExportProfile &profile);
    void checkList(const QString &list, const tarvique::ExportProfile &profile,
                   std::function<void(const CheckFindings &, const std::vector<qint64> &)> then);
    void exportChecked(const QString &list, const tarvique::ExportProfile &profile, const CheckFindings &findings,
                       const std::vector<qint64> &violating);
    void exportWhole(const QString &list, const tarvique::ExportProfile &profile, const QString &afterwards = {});
    std::optional<tarvique::RunCheckSummary> checkSummaryOf(const tarvique::RunPhrases &run,
                                                            const tarvique::CheckContext &context) const;
    std::optional<tarvique::ViolationAction> violationActionFor(const tarvique::RunPhrases &run,
                                                                const tarvique::CheckContext &context);
    QString skippedMessage(qint64 skipped) const;
    QString askExportPath(const tarvique::ExportProfile &profile, qint64 phraseCount);
    bool writeExport(const QString &path, const QString &list, tarvique::ExportProfile profile);
    void showExportFailure(const tarvique::ExportResult &result, const tarvique::ExportProfile &profile);

    const tarvique::Addresses m_addresses;
    const UpdateSite::Limits m_updateLimits;
    SchemeRun *m_run = nullptr;
    qint64 m_largeRunLines = 1'000'000;
    qint64 m_largeRunCharacters = 64'000'000;
    QLabel *m_lineCount;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QShortcut *m_escape;
    tarvique::SettingsFile m_settings;
    tarvique::PhraseOptions m_options;
    tarvique::ExportProfile m_exportProfile;
    tarvique::CheckOptions m_checkOptions;
    bool m_toldSettingsUnwritable = false;
    QAction *m_tidyAction;
    QAction *m_dedupAction;
    QAction *m_exportAsAction;
    QAction *m_checkAction;
    QAction *m_importAction;
    bool m_tidyImports = true;
    std::function<void()> m_whenCompleted; // for the run under way
    std::function<void()> m_whenFailed;
    // Last, so it is gone (having saved the boxes) before anything else of the window.
    std::unique_ptr<SessionKeeper> m_session;
};

// The window, once created.
extern TForm1 *Form1;

// Body of the update check's starter thread: makes the checker thread, which starts at once.
void StartChkVer();

#pragma once

#include "Addresses.h"
#include "ChkVerUnit.h"
#include "core/ExportProfile.h"
#include "core/PlatformRules.h"
#include "core/RunPlan.h"
#include "core/Settings.h"

#include <QWidget>

#include <memory>

#include "ui_Unit1.h"

class QFileDialog;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QShortcut;
class QWebEngineNewWindowRequest;
class ExportFlow;
class ImportFlow;
class MixerWindow;
class ProjectFlow;
class RunController;
class SchemeFlow;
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
    bool isRunning() const;
    // Runs of more lines or characters than these ask first whether to write them to a
    // file instead.
    void setLargeRunThreshold(qint64 lines, qint64 characters = tarvique::LargeRunThresholds{}.characters);

    const tarvique::PhraseOptions &phraseOptions() const { return m_options; }
    // Takes new options and writes them to the settings file at once.
    void setPhraseOptions(const tarvique::PhraseOptions &options);

    // 整理: tidies the secondary keywords as one undo step and says what changed.
    void tidySecondaryKeywords();
    // 列表去重: removes repeated phrases from the list, renumbering it, as one undo step.
    void dedupList();
    // 选项: the options dialog.
    void openOptions();
    // 多列组合… (Ctrl+M): the window of word groups combined, brought to the front.
    void openMixer();
    MixerWindow *mixer() const { return m_mixer; }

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
    bool tidiesImports() const;
    void setTidiesImports(bool tidy);
    // 启动时恢复上次的内容: the boxes are kept for the next start (on unless set off).
    void setRestoresSession(bool restore);
    SessionKeeper *session() const { return m_session.get(); }
    ProjectFlow *projects() const { return m_projects; }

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

protected:
    // Asks first when the open project has unsaved changes.
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpWindow();
    void setUpProjects(QMenu *menu);
    void setUpTextBoxes();
    void setUpStatusBar();
    void setUpAdPanes();
    void setUpRunControls();
    void setUpPhraseCommands();
    void setUpFlows();
    void setUpImport();
    void setUpSession();
    void setUpMixer(QMenu *menu);
    void reportSettingsWrite(bool written);
    void showJoinMode();
    void chooseJoinMode(int index);
    void showStatus(const QString &message);
    void runScheme(int wordsPerPhrase);
    void holdKeywords(bool hold);
    void showRunProgress(qint64 produced, qint64 total);
    void setRunning(bool running);
    void showLineCount();
    void showKeywordCount();

    const tarvique::Addresses m_addresses;
    const UpdateSite::Limits m_updateLimits;
    RunController *m_runs;
    ExportFlow *m_exports;
    ImportFlow *m_imports;
    ProjectFlow *m_projects;
    SchemeFlow *m_schemes;
    MixerWindow *m_mixer;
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
    // Last, so it is gone (having saved the boxes) before anything else of the window.
    std::unique_ptr<SessionKeeper> m_session;
};

// The window, once created.
extern TForm1 *Form1;

// Body of the update check's starter thread: makes the checker thread, which starts at once.
void StartChkVer();

#pragma once

#include "core/ProjectFile.h"

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class RunController;
class TForm1;

namespace tarvique {
class SettingsFile;
}

// Campaign projects in the window: 新建项目, 打开项目…, 保存项目, 项目另存为… and 最近的项目 in
// 选项's menu, a project file dropped anywhere on the window opened, the project's name in the
// status bar with a mark while it has unsaved changes, and the question before unsaved
// changes are dropped. While a project is open its settings stand over the settings file's
// (SettingsFile::setProjectLayer).
class ProjectFlow : public QObject
{
    Q_OBJECT

public:
    // Boxes are read and filled as runs of the window's one run controller, in pieces.
    ProjectFlow(TForm1 *window, RunController &runs, tarvique::SettingsFile &settings, QLabel *status);
    ~ProjectFlow() override;

    void addActions(QMenu *menu);
    bool isOpen() const { return m_project.has_value(); }
    bool hasUnsavedChanges() const { return m_unsaved; }
    QString path() const { return m_path; }

    // Empties the boxes into a new project that starts from the settings file's settings.
    void newProject();
    // Asks for a project file, then opens it.
    void chooseProject();
    // Opens the project: the boxes and the settings become its own, the boxes filled as a
    // run. Nothing in the window changes when it cannot be read (the user is told why) or
    // the run is cancelled.
    void open(const QString &path);
    bool save();
    bool saveAs();
    // Before the project or the window goes: asks 保存 / 不保存 / 取消 when it has unsaved
    // changes; false for 取消 or a failed save.
    bool mayLeave();
    // A setting of the open project changed.
    void noteSettingsChanged();
    // The 多列组合 window's state changed (core/MixerState.h): the open project's from now
    // on, and the one a project saved from no project starts with.
    void noteMixerChanged(const QJsonObject &mixer);
    // The 多列组合 window changed, its state to follow (noteMixerChanged): marks the open
    // project unsaved at once.
    void noteMixerEdited();
    // The open project's 多列组合 state, or the window's last one while none is open.
    QJsonObject mixer() const { return m_project ? m_project->mixer : m_mixer; }
    // 设为默认: the open project's settings into the settings file.
    void makeDefaults();
    QStringList recentProjects() const;

    // The open project for the session to keep (openProjectText), empty for none.
    QString sessionText() const;
    // Opens again the project the session kept, with the changes its file does not hold. A
    // file gone or damaged meanwhile is said; the project stays open without it, to be
    // saved elsewhere.
    void restore(const QString &sessionText);

signals:
    // The settings in force changed as a whole: another project, or none.
    void settingsReplaced();
    // 设为默认 wrote the settings file, or could not.
    void defaultsWritten(bool written);
    // A project was opened, saved or closed, or its changes were noted.
    void stateChanged();
    // Before the project is saved or left: a 多列组合 state still held back is to be told
    // (noteMixerChanged) now.
    void aboutToReadMixer();
    // The secondary keywords must not change while a run reads or fills them.
    void keywordsHeld();
    void statusMessage(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchBoxes();
    void noteChange();
    void showState();
    bool saveTo(const QString &path);
    std::optional<QStringList> readBoxes();
    void takeProject(tarvique::Project project, const QString &path);
    void remember(const QString &path);
    void fillRecentMenu();

    TForm1 *m_window;
    RunController &m_runs;
    tarvique::SettingsFile &m_settings;
    QLabel *m_status;
    QMenu *m_recentMenu = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    std::optional<tarvique::Project> m_project; // its settings only; the boxes hold the rest
    QString m_path;
    QJsonObject m_mixer; // the window's, for a project saved from none
    bool m_unsaved = false;
    bool m_replacingBoxes = false;
};

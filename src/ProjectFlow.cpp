/*
 * Ties a campaign project to the main window. The open project lives in m_project, and only its
 * settings, name and mixer state are kept there. On open, the boxes are filled from the file as a
 * run of the shared RunController, and the project is taken only when that run completes. On save,
 * the boxes are read back as a run while a local event loop waits, and the texts go into a copy of
 * the project that is written off the main thread. m_unsaved drives the status label and the leave
 * question. m_replacingBoxes keeps the program's own box fills from counting as edits. The
 * SettingsFile holds a pointer into m_project's settings, so that pointer is cleared before
 * m_project is replaced or destroyed.
 */
#include "ProjectFlow.h"

#include "ListSink.h"
#include "OffTheMainThread.h"
#include "Prompts.h"
#include "RunController.h"
#include "Unit1.h"
#include "Wording.h"
#include "core/Settings.h"

#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

using namespace tarvique;

namespace {

// The recent list holds at most eight paths; remember trims it to this after putting the newest
// first.
constexpr qsizetype kRecentProjects = 8;

// The project file a drag carries alone; empty for anything else.
QString projectDragged(const QMimeData *mime)
{
    // A null payload counts as no URLs. Only a drag of exactly one local file can qualify, so two
    // .tvq files dragged together give an empty path.
    const QList<QUrl> urls = mime ? mime->urls() : QList<QUrl>();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    const QString path = urls.constFirst().toLocalFile();
    // The extension is compared without case, so Shop.TVQ qualifies.
    return path.endsWith(QStringLiteral(".tvq"), Qt::CaseInsensitive) ? path : QString();
}

} // namespace

ProjectFlow::ProjectFlow(TForm1 *window, RunController &runs, SettingsFile &settings, QLabel *status)
    : QObject(window),
      m_window(window),
      m_runs(runs),
      m_settings(settings),
      m_status(status)
{
    m_status->setObjectName(QStringLiteral("projectStatus"));
    watchBoxes();
    showState();
    // Every widget of the window takes a dropped project, whatever it does with other drops;
    // one that takes none hands the drag on to the window.
    m_window->setAcceptDrops(true);
    // The filter is installed on the whole application, so drag events reach eventFilter before
    // the widget under the cursor sees them; eventFilter itself keeps to widgets of this window.
    qApp->installEventFilter(this);
}

ProjectFlow::~ProjectFlow()
{
    // The settings file points into m_project's settings; clearing the pointer here keeps it from
    // outliving the project.
    m_settings.setProjectLayer(nullptr);
}

void ProjectFlow::addActions(QMenu *menu)
{
    menu->addSeparator();
    QAction *create = menu->addAction(QStringLiteral("新建项目"), this, &ProjectFlow::newProject);
    QAction *open = menu->addAction(QStringLiteral("打开项目…"), this, &ProjectFlow::chooseProject);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_saveAction = menu->addAction(QStringLiteral("保存项目"), this, [this] { save(); });
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAsAction = menu->addAction(QStringLiteral("项目另存为…"), this, [this] { saveAs(); });
    m_saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_recentMenu = menu->addMenu(QStringLiteral("最近的项目"));
    m_recentMenu->setObjectName(QStringLiteral("recentProjects"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &ProjectFlow::fillRecentMenu);
    // The shortcuts work anywhere in the window, not only with the menu open.
    for (QAction *action : {open, m_saveAction, m_saveAsAction})
        m_window->addAction(action);
    // A run holds the boxes: no project comes or goes meanwhile.
    const QList<QAction *> heldByRuns{create, open, m_saveAction, m_saveAsAction, m_recentMenu->menuAction()};
    // The actions are captured by value. They are enabled again when runningChanged reports false.
    connect(&m_runs, &RunController::runningChanged, this, [heldByRuns](bool running) {
        for (QAction *action : heldByRuns)
            action->setEnabled(!running);
    });
}

void ProjectFlow::watchBoxes()
{
    // Edits in any of the three boxes go through noteChange.
    connect(m_window->Edit1, &QLineEdit::textChanged, this, &ProjectFlow::noteChange);
    connect(m_window->Memo2, &QPlainTextEdit::textChanged, this, &ProjectFlow::noteChange);
    connect(m_window->Memo1, &QPlainTextEdit::textChanged, this, &ProjectFlow::noteChange);
}

void ProjectFlow::noteChange()
{
    // Nothing is noted with no project open, or while open() or newProject fill the boxes
    // themselves. It also stops when the project is already marked, so showState runs once per
    // change from saved to unsaved.
    if (!m_project || m_replacingBoxes || m_unsaved)
        return;
    m_unsaved = true;
    showState();
}

// Unlike a box's, every change of a setting is news to the session, which keeps them.
void ProjectFlow::noteSettingsChanged()
{
    if (!m_project)
        return;
    m_unsaved = true;
    showState();
}

void ProjectFlow::noteMixerChanged(const QJsonObject &mixer)
{
    // m_mixer is kept even with no project open, so saveAs from no project starts with the
    // window's last state. A state equal to the project's leaves it saved.
    m_mixer = mixer;
    if (!m_project || m_project->mixer == mixer)
        return;
    m_project->mixer = mixer;
    noteSettingsChanged();
}

void ProjectFlow::noteMixerEdited()
{
    // This marks the project unsaved without storing anything; the state itself comes later
    // through noteMixerChanged.
    if (!m_project || m_unsaved)
        return;
    m_unsaved = true;
    showState();
}

void ProjectFlow::showState()
{
    // The label is hidden while no project is open.
    m_status->setVisible(m_project.has_value());
    if (m_project)
        m_status->setText(projectStatusText(m_project->name, m_unsaved));
    emit stateChanged();
}

void ProjectFlow::newProject()
{
    if (m_runs.isRunning() || !mayLeave())
        return;
    // The flag is raised around the clearing so the three textChanged signals are ignored;
    // takeProject then sets m_unsaved to false anyway.
    m_replacingBoxes = true;
    m_window->Edit1->clear();
    m_window->Memo2->clearAsStep();
    m_window->Memo1->clearAsStep();
    m_replacingBoxes = false;
    // The new project has no path, so nothing is remembered and its first save goes through
    // saveAs.
    takeProject({.name = QStringLiteral("未命名项目"), .settings = m_settings.campaignSettings()}, {});
}

void ProjectFlow::chooseProject()
{
    const QString path = askProjectToOpen(m_window);
    if (!path.isEmpty())
        open(path);
}

void ProjectFlow::open(const QString &path)
{
    if (m_runs.isRunning() || !mayLeave())
        return;
    // The file is read away from the main thread; a fault is reported and leaves the window and
    // the current project untouched.
    ProjectReading read = offTheMainThread([&] { return readProject(path); });
    if (read.fault != ProjectFault::None) {
        showProjectOpenFailure(m_window, path, projectFaultText(read));
        return;
    }
    // The keywords and the list move into the sink, so the copy kept for completion holds only the
    // settings, name and main keyword.
    auto project = std::make_shared<Project>(*std::move(read.project));
    auto boxes = std::make_unique<BoxesRewriteSink>();
    boxes->add(m_window->Memo2, std::exchange(project->keywords, {}));
    boxes->addLong(m_window->Memo1, std::exchange(project->list, {}));
    // The flag is raised before the run starts so the fills are not taken as edits. completed,
    // cancelled and failed each lower it again.
    m_replacingBoxes = true;
    emit keywordsHeld();
    SchemeRun *run = m_runs.start(std::move(boxes));
    // run is the context object, so these handlers are disconnected when that run object is
    // destroyed.
    connect(&m_runs, &RunController::completed, run, [this, project, path] {
        // Edit1 is filled while m_replacingBoxes is still set, so this change is not noted either.
        // The keyword is then cleared from the project, which keeps only settings.
        m_window->Edit1->setText(project->mainKeyword);
        m_replacingBoxes = false;
        project->mainKeyword.clear();
        // A project stored without a name takes the file's base name, so /work/spring sale.tvq
        // gives "spring sale".
        if (project->name.isEmpty())
            project->name = QFileInfo(path).completeBaseName();
        takeProject(std::move(*project), path);
    });
    connect(&m_runs, &RunController::cancelled, run, [this] {
        m_replacingBoxes = false;
        emit statusMessage(cancelledProjectOpenText());
    });
    connect(&m_runs, &RunController::failed, run, [this] { m_replacingBoxes = false; });
}

void ProjectFlow::takeProject(Project project, const QString &path)
{
    // The old pointer is detached before m_project is overwritten and reattached to the new
    // project's settings afterwards, so the settings file never reads a project being replaced.
    m_settings.setProjectLayer(nullptr);
    m_project = std::move(project);
    m_settings.setProjectLayer(&m_project->settings);
    m_path = path;
    m_unsaved = false;
    if (!path.isEmpty())
        remember(path);
    showState();
    emit settingsReplaced();
}

bool ProjectFlow::mayLeave()
{
    // The signal goes out first, so a mixer state still held back can mark the project unsaved
    // before the check below.
    emit aboutToReadMixer();
    if (!m_project || !m_unsaved)
        return true;
    switch (askSaveProjectChanges(m_window, m_project->name)) {
    case UnsavedChoice::Save:
        // Leaving depends on the save working; cancelling the save dialog or a failed write keeps
        // the user here.
        return save();
    case UnsavedChoice::Discard:
        return true;
    case UnsavedChoice::Cancel:
        break;
    }
    return false;
}

bool ProjectFlow::save()
{
    emit aboutToReadMixer();
    // With no project open, or one never saved to a file, save becomes saveAs.
    if (!m_project || m_path.isEmpty())
        return saveAs();
    return saveTo(m_path);
}

bool ProjectFlow::saveAs()
{
    // This is refused during a run, because saveTo reads the boxes as a run of its own.
    if (m_runs.isRunning())
        return false;
    emit aboutToReadMixer();
    const QString proposed = m_project ? m_project->name : QStringLiteral("未命名项目");
    const QString path = askProjectSavePath(m_window, proposed);
    if (path.isEmpty())
        return false;
    // Saving with no project open first makes one from the settings file's settings and the
    // window's mixer state.
    if (!m_project)
        takeProject({.settings = m_settings.campaignSettings(), .mixer = m_mixer}, {});
    // A project saved under a new name takes the file's name.
    m_project->name = QFileInfo(path).completeBaseName();
    return saveTo(path);
}

bool ProjectFlow::saveTo(const QString &path)
{
    // Nothing is read while another run is under way, and then nothing is written.
    std::optional<QStringList> texts = readBoxes();
    if (!texts)
        return false;
    // The box texts go into a copy, so m_project keeps only its settings.
    Project project = *m_project;
    project.mainKeyword = m_window->Edit1->text();
    // Index 0 is Memo2 and index 1 is Memo1, the order readBoxes passes to BoxTextReader.
    project.keywords = texts->at(0);
    project.list = texts->at(1);
    // The reader's texts are released before the write, so only the project copy holds them.
    texts.reset();
    const SaveResult saved = offTheMainThread([&] { return writeProject(project, path); });
    if (saved.outcome != SaveResult::Saved) {
        showSaveFailure(m_window, path, saveErrorText(saved.error));
        return false;
    }
    // The path, the saved mark and the recent list change only after a successful write.
    m_path = path;
    m_unsaved = false;
    remember(path);
    showState();
    return true;
}

// The keywords' and the list's texts, read as a run while the window goes on drawing;
// nothing when a run is already under way. The answer is waited for here, so that closing
// the window can save first.
std::optional<QStringList> ProjectFlow::readBoxes()
{
    if (m_runs.isRunning())
        return std::nullopt;
    emit keywordsHeld();
    SchemeRun *run = m_runs.start(
        std::make_unique<BoxTextReader>(QList<const QPlainTextEdit *>{m_window->Memo2, m_window->Memo1}));
    std::optional<QStringList> texts;
    QEventLoop loop;
    // Only completed fills texts, so a cancelled or failed read returns nothing.
    connect(&m_runs, &RunController::completed, run,
            [&texts, run] { texts = static_cast<BoxTextReader &>(run->sink()).texts(); });
    // ended quits the loop whatever the outcome; user input is held back meanwhile, so nothing
    // else can start a project action.
    connect(&m_runs, &RunController::ended, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return texts;
}

QStringList ProjectFlow::recentProjects() const
{
    return m_settings.recentProjects();
}

void ProjectFlow::remember(const QString &path)
{
    QStringList recent = recentProjects();
    // Paths are stored absolute, so two spellings of one file are a single entry. With [a, b, c],
    // remembering b gives [b, a, c], then the list is cut to eight.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    m_settings.setRecentProjects(recent.mid(0, kRecentProjects));
}

// The last projects, newest first; a file no longer there is shown greyed, and one action
// takes all of those off the list.
void ProjectFlow::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList recent = recentProjects();
    QStringList missing;
    for (const QString &path : recent) {
        QAction *action = m_recentMenu->addAction(path, this, [this, path] { open(path); });
        // Whether each file exists is checked every time the menu is about to show.
        action->setEnabled(QFileInfo::exists(path));
        if (!action->isEnabled())
            missing.append(path);
    }
    if (recent.isEmpty())
        m_recentMenu->addAction(QStringLiteral("（无）"))->setEnabled(false);
    if (missing.isEmpty())
        return;
    m_recentMenu->addSeparator();
    // The paths missing at fill time are removed from the list as it stands when the action is
    // clicked, so entries added meanwhile stay.
    m_recentMenu->addAction(QStringLiteral("移除不存在的项目"), this, [this, missing] {
        QStringList kept = recentProjects();
        for (const QString &path : missing)
            kept.removeAll(path);
        m_settings.setRecentProjects(kept);
    });
}

void ProjectFlow::makeDefaults()
{
    // The signal carries copyProjectToFile's result.
    emit defaultsWritten(m_settings.copyProjectToFile());
}

QString ProjectFlow::sessionText() const
{
    return m_project ? openProjectText({.path = m_path, .unsaved = m_unsaved, .project = *m_project})
                     : QString();
}

void ProjectFlow::restore(const QString &sessionText)
{
    // Text that does not parse, including empty text, leaves everything as it is.
    std::optional<OpenProject> kept = openProjectFromText(sessionText);
    if (!kept)
        return;
    if (!kept->path.isEmpty()) {
        const ProjectReading check = checkProject(kept->path);
        if (check.fault != ProjectFault::None) {
            const QString reason =
                QFileInfo::exists(kept->path) ? projectFaultText(check) : QStringLiteral("文件已不存在");
            showProjectFileLost(m_window, kept->path, reason);
            // Saved over, a file this program cannot read could lose what a newer one wrote.
            kept->path.clear();
            kept->unsaved = true;
        }
    }
    // takeProject clears m_unsaved, so the kept flag is put back after it and shown again.
    takeProject(std::move(kept->project), kept->path);
    m_unsaved = kept->unsaved;
    showState();
}

bool ProjectFlow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only drag-enter, drag-move and drop are handled; every other event passes on untouched.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    // All three event types are QDropEvent or derived from it.
    auto *drag = static_cast<QDropEvent *>(event);
    const QString path = projectDragged(drag->mimeData());
    // Non-widgets, widgets of other windows such as dialogs, and drags that are not a single
    // project pass on to their usual handling.
    if (!widget || widget->window() != m_window || path.isEmpty())
        return false;
    // Accepting on enter and move lets the drop arrive; returning true keeps the widget below from
    // handling the project drag.
    drag->acceptProposedAction();
    if (type == QEvent::Drop)
        open(path);
    return true;
}

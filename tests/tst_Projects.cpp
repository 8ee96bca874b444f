/*
 * Drives the main window (TForm1, reached through WindowFixture) as a user would, to test campaign
 * projects. It covers new, save, save as and open from the 选项 menu, opening by dropping a file,
 * recent projects, turning a project's settings into defaults, and restart. DialogScript queues
 * answers for the dialogs an action opens, and each test checks afterwards that the script played
 * out. Results are checked in the window's boxes, the project status label, the project file read
 * back with readProject, and the INI settings file. init deletes that settings file and makes a
 * fresh folder before each test.
 */
#include "DialogScript.h"
#include "Files.h"
#include "Menus.h"
#include "ProjectFlow.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "core/ProjectFile.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace testsupport;
using namespace tarvique;

namespace {

// The INI file under the config folder named by XDG_CONFIG_HOME. If that variable is unset, the
// path starts at "/Tarvique".
QString settingsPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tarvique/Tarvique.ini");
}

QString iniValue(const QString &key)
{
    // Reads the file itself, so a value held only in the window or in the project shows up here as
    // empty.
    return QSettings(settingsPath(), QSettings::IniFormat).value(key).toString();
}

QMenu *optionsMenu(TForm1 *window)
{
    return window->findChild<QMenu *>(QStringLiteral("optionsMenu"));
}

// Chooses an item of 选项's menu while the script answers the dialogs it opens; without a
// script, no dialog may open.
bool choose(TForm1 *window, const QString &item, const DialogScript &script)
{
    // Returns false when the item is missing, so a missing item fails the test instead of
    // dereferencing null.
    QAction *action = menuAction(optionsMenu(window), item);
    if (!action)
        return false;
    action->trigger();
    // The result comes from playedOut, checked right after the trigger, so the choice fails when
    // the dialogs that opened do not match the script.
    return script.playedOut();
}

bool choose(TForm1 *window, const QString &item)
{
    // With an empty script, any dialog the item opens makes the choice fail.
    return choose(window, item, DialogScript());
}

QString projectStatus(TForm1 *window)
{
    // Gives an empty string when the label is missing or hidden, so an empty result in a test
    // means no project is shown.
    auto *status = window->findChild<QLabel *>(QStringLiteral("projectStatus"));
    return status && status->isVisibleTo(window) ? status->text() : QString();
}

// Drags a local file over the widget and drops it there, as a file manager does.
void dropFile(QWidget *target, const QString &path)
{
    // Drag enter and drag move are sent before the drop, as a real drag would send them. All three
    // events share this stack QMimeData, which outlives them because sendEvent delivers each event
    // before it returns.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Some file managers offer the file's address as text too.
    mime.setText(QUrl::fromLocalFile(path).toString());
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The widget of the window a test row names.
QWidget *widgetNamed(TForm1 *window, const QString &name)
{
    // Maps each row name used by projectDroppedAnywhereOpens to a widget. For the two text boxes
    // it returns the viewport, where a scrolling text box receives drag and drop events.
    if (name == u"主关键词")
        return window->Edit1;
    if (name == u"副关键词")
        return window->Memo2->viewport();
    if (name == u"关键词列表")
        return window->Memo1->viewport();
    if (name == u"按钮")
        return window->bsSkinButton1;
    // Any other name, 状态栏 among them, gives sbar.
    return window->sbar;
}

// Leaves the options dialog with the button of that object name, recording whether 设为默认
// was there to press.
DialogScript::Answer leaveOptionsWith(const QString &button, bool *defaultsOffered)
{
    // Runs when the options dialog appears. It first records whether the button named makeDefaults
    // is visible, then clicks the button with the given object name, or the button box's Cancel
    // button for "cancel".
    return [button, defaultsOffered](QWidget *dialog) {
        *defaultsOffered =
            dialog->findChild<QPushButton *>(QStringLiteral("makeDefaults"))->isVisibleTo(dialog);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *pressed = button == u"cancel" ? buttons->button(QDialogButtonBox::Cancel)
                                                   : dialog->findChild<QPushButton *>(button);
        QTest::mouseClick(pressed, Qt::LeftButton);
    };
}

} // namespace

// Campaign projects in the window: saved, opened, their settings over the settings file's,
// and nothing lost without a question.
class TestProjects : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it creates the application object, so prepareProcess runs
    // first.
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    // Closes the window after each test so the next init opens a fresh one.
    void cleanup() { m_window.close(); }
    void projectKeepsBoxesAndSettingsApartFromTheFile();
    void damagedProjectLeavesTheWindowAsItWas();
    void cancelledOpeningLeavesTheWindowAsItWas_data();
    void cancelledOpeningLeavesTheWindowAsItWas();
    void unsavedChangesAreAskedAbout_data();
    void unsavedChangesAreAskedAbout();
    void recentProjectsGreyWhatIsGone();
    void projectSettingsBecomeDefaults();
    void projectDroppedAnywhereOpens_data();
    void projectDroppedAnywhereOpens();
    void restartBringsTheProjectAndItsChangesBack();
    void restartWithTheProjectFileLostKeepsEverything_data();
    void restartWithTheProjectFileLostKeepsEverything();

private:
    // A project 客户A saved from the window's boxes, with csv as its export format.
    QString saveClientProject();
    // A bid set and a line of the list changed, neither saved into the project.
    void changeBidAndList();

    // Gives the window under test: init opens it, and restart() replaces it in the restart tests.
    WindowFixture m_window;
    // Recreated in init, so each test's project files go to a new empty folder. Replacing the
    // pointer destroys the previous QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir; // each test's own
};

void TestProjects::init()
{
    // Removing the settings file first stops a default written by an earlier test, such as
    // makeDefaults writing export/format, from leaking into this one.
    QFile::remove(settingsPath());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_window.open());
}

// Starts a new project, fills the keyword boxes and the list, and sets csv and 5000 through the
// export profile. It then saves, answering the save dialog that 保存项目 opens with 客户A.tvq in the
// test's folder. It returns an empty string if either menu step fails, which callers check with
// isEmpty.
QString TestProjects::saveClientProject()
{
    if (!choose(m_window.get(), QStringLiteral("新建项目")))
        return {};
    m_window.enterKeywords(QStringLiteral("北京"), {QStringLiteral("鲜花"), QStringLiteral("速递")});
    m_window->Memo1->setPlainText(QStringLiteral("1. 北京鲜花\n"));
    // The profile is changed on a copy and then set back whole.
    ExportProfile profile = m_window->exportProfile();
    profile.format = ExportFormat::Csv;
    profile.perAdgroup = 5000;
    m_window->setExportProfile(profile);
    const QString path = m_dir->filePath(QStringLiteral("客户A.tvq"));
    DialogScript script;
    script.then(DialogScript::saveAs(path));
    if (!choose(m_window.get(), QStringLiteral("保存项目"), script))
        return {};
    return path;
}

void TestProjects::projectKeepsBoxesAndSettingsApartFromTheFile()
{
    const QString path = saveClientProject();
    QVERIFY(!path.isEmpty());
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：客户A"));
    const ProjectReading read = readProject(path);
    QCOMPARE(read.fault, ProjectFault::None);
    QCOMPARE(read.project->name, QStringLiteral("客户A"));
    QCOMPARE(read.project->mainKeyword, QStringLiteral("北京"));
    QCOMPARE(read.project->keywords, QStringLiteral("鲜花\n速递"));
    QCOMPARE(read.project->list, QStringLiteral("1. 北京鲜花\n"));
    QCOMPARE(read.project->settings.value("export/format").toString(), QStringLiteral("csv"));
    // In the project read back, the count is the string "5000", the form settings take in memory.
    QCOMPARE(read.project->settings.value("export/perAdgroup").toString(), QStringLiteral("5000"));
    // The project's settings never reached the settings file.
    QCOMPARE(iniValue("export/format"), QString());

    m_window->Memo1->setPlainText(QStringLiteral("changed"));
    // Editing the list marks the project as changed, shown as " *" after its name.
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：客户A *"));
    {
        DialogScript discard;
        discard.then(DialogScript::press(QMessageBox::Discard));
        // Starting a new project over unsaved changes asks first. Discard lets it clear the boxes
        // and return to the txt export format.
        QVERIFY2(choose(m_window.get(), QStringLiteral("新建项目"), discard), qPrintable(discard.report()));
    }
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
    QCOMPARE(m_window->exportProfile().format, ExportFormat::Txt);
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：未命名项目"));

    {
        DialogScript open;
        open.then(DialogScript::saveAs(path));
        // The open dialog is answered with the same saveAs helper used for save dialogs.
        QVERIFY2(choose(m_window.get(), QStringLiteral("打开项目…"), open), qPrintable(open.report()));
    }
    // Opening is a run that the window reports through isRunning, so QTRY_VERIFY processes events
    // until it ends before the boxes are checked.
    QTRY_VERIFY(!m_window->isRunning());
    QCOMPARE(m_window->Edit1->text(), QStringLiteral("北京"));
    QCOMPARE(m_window->Memo2->toPlainText(), QStringLiteral("鲜花\n速递"));
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("1. 北京鲜花\n"));
    QCOMPARE(m_window->exportProfile().format, ExportFormat::Csv);
    QCOMPARE(m_window->exportProfile().perAdgroup, 5000);
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：客户A"));
    // Opening is a whole new text in each box: one undo brings the old one back.
    m_window->Memo1->undoStep();
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
}

// A file that starts with the zip local-header signature but is cut short is dropped on the
// keyword box. The message box is answered with OK, and the window must keep its boxes, show no
// project status and have no project open.
void TestProjects::damagedProjectLeavesTheWindowAsItWas()
{
    m_window.enterKeywords(QStringLiteral("上海"), {QStringLiteral("手机")});
    m_window->Memo1->setPlainText(QStringLiteral("1. 上海手机\n"));
    const QString path = m_dir->filePath(QStringLiteral("坏.tvq"));
    QVERIFY(writeFile(path, "PK\x03\x04 cut short"));
    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Ok, &seen));
    dropFile(m_window->Memo2, path);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    // The message gives the path and the not-a-project reason in the window's own words.
    QCOMPARE(seen.text, QStringLiteral("无法打开项目 %1\n不是 Tarvique 项目文件").arg(path));
    QCOMPARE(m_window->Edit1->text(), QStringLiteral("上海"));
    QCOMPARE(m_window->Memo2->toPlainText(), QStringLiteral("手机"));
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("1. 上海手机\n"));
    QCOMPARE(projectStatus(m_window.get()), QString());
    QVERIFY(!m_window->projects()->isOpen());
}

void TestProjects::cancelledOpeningLeavesTheWindowAsItWas_data()
{
    QTest::addColumn<int>("stepsFirst");
    QTest::newRow("at once") << 0;
    QTest::newRow("while the list fills") << 1;
}

// A 200,000-line list makes opening a long run. With 0 steps, cancel comes before any event is
// processed; with 1, it comes after one round of events. Both cancel points must leave the boxes
// as they were and no project open.
void TestProjects::cancelledOpeningLeavesTheWindowAsItWas()
{
    QFETCH(int, stepsFirst);
    QStringList lines;
    for (int line = 1; line <= 200'000; ++line)
        lines.append(QStringLiteral("%1. 北京鲜花").arg(line));
    const QString path = m_dir->filePath(QStringLiteral("长.tvq"));
    // The designated initializers set only name and list; the other Project fields keep their
    // defaults.
    QCOMPARE(writeProject({.name = u"长"_qs, .list = lines.join(u'\n')}, path).outcome, SaveResult::Saved);
    m_window.enterKeywords(QStringLiteral("上海"), {QStringLiteral("手机")});
    m_window->Memo1->setPlainText(QStringLiteral("1. 上海手机\n"));

    m_window->projects()->open(path);
    // open() returns with the run still going, which the cancel button then stops.
    QVERIFY(m_window->isRunning());
    for (int step = 0; step < stepsFirst; ++step)
        QCoreApplication::processEvents();
    QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("cancelRun")), Qt::LeftButton);
    QTRY_VERIFY(!m_window->isRunning());
    QCOMPARE(m_window->Edit1->text(), QStringLiteral("上海"));
    QCOMPARE(m_window->Memo2->toPlainText(), QStringLiteral("手机"));
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("1. 上海手机\n"));
    QVERIFY(!m_window->projects()->isOpen());
}

void TestProjects::unsavedChangesAreAskedAbout_data()
{
    // The columns are the answer to the unsaved-changes question, whether close() closes the
    // window, and the list the file must hold afterwards. Only 保存 writes "changed"; 取消 and Esc
    // both keep the window open.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("listInFile");
    QTest::newRow("保存") << "save" << true << "changed";
    QTest::newRow("不保存") << "discard" << true << "1. 北京鲜花\n";
    QTest::newRow("取消") << "cancel" << false << "1. 北京鲜花\n";
    QTest::newRow("Esc") << "escape" << false << "1. 北京鲜花\n";
}

void TestProjects::unsavedChangesAreAskedAbout()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(QString, listInFile);
    const QString path = saveClientProject();
    QVERIFY(!path.isEmpty());
    m_window->Memo1->setPlainText(QStringLiteral("changed"));
    MessageSeen seen;
    DialogScript script;
    // Discard is pressed as a standard button, and the other answers are given by name through
    // answerNamed.
    script.then(answer == "discard" ? DialogScript::press(QMessageBox::Discard, &seen)
                                    : DialogScript::answerNamed(answer, &seen));
    // close() returns whether the window really closed, and the unsaved-changes question is asked
    // from within it.
    QCOMPARE(m_window->close(), closed);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen.text, QStringLiteral("项目“客户A”有未保存的更改。"));
    // Save is the default button, so pressing Enter would save.
    QCOMPARE(seen.defaultButton, QMessageBox::Save);
    QCOMPARE(readProject(path).project->list, listInFile);
}

// Saves 客户A, saves it again as 客户B, deletes 客户B's file and opens the recent menu. The newest
// project comes first, and the missing one is listed but disabled. The clean-up item then removes
// it from both the menu and the stored list.
void TestProjects::recentProjectsGreyWhatIsGone()
{
    const QString kept = saveClientProject();
    QVERIFY(!kept.isEmpty());
    const QString gone = m_dir->filePath(QStringLiteral("客户B.tvq"));
    DialogScript saveAs;
    saveAs.then(DialogScript::saveAs(gone));
    QVERIFY2(choose(m_window.get(), QStringLiteral("项目另存为…"), saveAs), qPrintable(saveAs.report()));
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：客户B"));
    QVERIFY(QFile::remove(gone));
    auto *recent = m_window->findChild<QMenu *>(QStringLiteral("recentProjects"));
    QVERIFY(recent);
    // Emitting aboutToShow lets the menu rebuild as it would when opened, without showing it.
    emit recent->aboutToShow();
    QCOMPARE(menuLayout(recent), (QStringList{gone, kept, "|", "移除不存在的项目"}));
    QCOMPARE(enabledItems(recent), (QStringList{kept, "移除不存在的项目"}));
    menuAction(recent, QStringLiteral("移除不存在的项目"))->trigger();
    emit recent->aboutToShow();
    QCOMPARE(menuLayout(recent), QStringList{kept});
    QCOMPARE(m_window->projects()->recentProjects(), QStringList{kept});
}

// The options dialog offers 设为默认 only while a project is open. Pressing it copies the project's
// export settings into the settings file, which held none before, and the project stays unchanged.
void TestProjects::projectSettingsBecomeDefaults()
{
    // offered starts out true, so the first check proves the dialog set it to false rather than
    // leaving it unset.
    bool offered = true;
    {
        DialogScript withoutProject;
        withoutProject.then(leaveOptionsWith(QStringLiteral("cancel"), &offered));
        m_window->openOptions();
        QVERIFY2(withoutProject.playedOut(), qPrintable(withoutProject.report()));
    }
    QVERIFY(!offered);

    QVERIFY(!saveClientProject().isEmpty());
    QCOMPARE(iniValue("export/format"), QString());
    DialogScript script;
    script.then(leaveOptionsWith(QStringLiteral("makeDefaults"), &offered));
    m_window->openOptions();
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QVERIFY(offered);
    QCOMPARE(iniValue("export/format"), QStringLiteral("csv"));
    QCOMPARE(iniValue("export/perAdgroup"), QStringLiteral("5000"));
    // Nothing of the project changed.
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：客户A"));
}

// One row per drop target, named as widgetNamed expects.
void TestProjects::projectDroppedAnywhereOpens_data()
{
    QTest::addColumn<QString>("target");
    for (const char *target : {"主关键词", "副关键词", "关键词列表", "按钮", "状态栏"})
        QTest::newRow(target) << QString::fromUtf8(target);
}

// After 客户A is saved, a new project is started and given unsaved text. The drop therefore first
// asks about 未命名项目's changes, and Discard lets 客户A open, whichever widget received the drop.
void TestProjects::projectDroppedAnywhereOpens()
{
    QFETCH(QString, target);
    const QString path = saveClientProject();
    QVERIFY(!path.isEmpty());
    QVERIFY(choose(m_window.get(), QStringLiteral("新建项目")));
    m_window->Memo1->setPlainText(QStringLiteral("未保存"));
    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::Discard, &seen));
    dropFile(widgetNamed(m_window.get(), target), path);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen.text, QStringLiteral("项目“未命名项目”有未保存的更改。"));
    QTRY_VERIFY(!m_window->isRunning());
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：客户A"));
    QCOMPARE(m_window->Edit1->text(), QStringLiteral("北京"));
    QCOMPARE(m_window->Memo2->toPlainText(), QStringLiteral("鲜花\n速递"));
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("1. 北京鲜花\n"));
}

// Leaves two unsaved changes, one in the export settings and one in the list, so the restart tests
// can check that both kinds come back.
void TestProjects::changeBidAndList()
{
    ExportProfile profile = m_window->exportProfile();
    profile.bid = QStringLiteral("1.5");
    m_window->setExportProfile(profile);
    m_window->Memo1->setPlainText(QStringLiteral("1. 北京鲜花\n2. 北京速递\n"));
}

// After a restart, the project returns with its unsaved changes and is still marked " *". 保存项目
// then saves to the known path without a dialog, and a second restart shows the project unchanged.
void TestProjects::restartBringsTheProjectAndItsChangesBack()
{
    const QString path = saveClientProject();
    QVERIFY(!path.isEmpty());
    changeBidAndList();

    // restart() gives the new window, and this test uses the returned pointer from here on.
    TForm1 *window = m_window.restart();
    QCOMPARE(projectStatus(window), QStringLiteral("项目：客户A *"));
    QCOMPARE(window->projects()->path(), path);
    QCOMPARE(window->exportProfile().bid, QStringLiteral("1.5"));
    QCOMPARE(window->exportProfile().format, ExportFormat::Csv);
    QCOMPARE(window->Memo1->toPlainText(), QStringLiteral("1. 北京鲜花\n2. 北京速递\n"));
    QVERIFY(choose(window, QStringLiteral("保存项目")));
    QCOMPARE(projectStatus(window), QStringLiteral("项目：客户A"));
    const ProjectReading read = readProject(path);
    QCOMPARE(read.project->settings.value("export/bid").toString(), QStringLiteral("1.5"));
    QCOMPARE(read.project->list, QStringLiteral("1. 北京鲜花\n2. 北京速递\n"));
    // Saved, the project comes back as its file holds it.
    QCOMPARE(projectStatus(m_window.restart()), QStringLiteral("项目：客户A"));
}

void TestProjects::restartWithTheProjectFileLostKeepsEverything_data()
{
    // Each row loses the project's file in one way, deleted or overwritten with bytes that are not
    // a zip, and gives the reason the restart message must show for it.
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("gone") << true << "文件已不存在";
    QTest::newRow("damaged") << false << "不是 Tarvique 项目文件";
}

// When the project's file is gone or damaged, restart says so once and still brings back the
// project's content and unsaved changes, marked as changed. 保存项目 then asks for a file name.
void TestProjects::restartWithTheProjectFileLostKeepsEverything()
{
    QFETCH(bool, removed);
    QFETCH(QString, reason);
    const QString path = saveClientProject();
    QVERIFY(!path.isEmpty());
    changeBidAndList();
    QVERIFY(removed ? QFile::remove(path) : writeFile(path, "not a zip"));

    MessageSeen seen;
    TForm1 *window = nullptr;
    {
        DialogScript told;
        told.then(DialogScript::press(QMessageBox::Ok, &seen));
        // The message opens during the restart, so the script is set up before restart() and
        // checked after it.
        window = m_window.restart();
        QVERIFY2(told.playedOut(), qPrintable(told.report()));
    }
    QCOMPARE(seen.text, QStringLiteral("上次打开的项目 %1 无法读取：%2\n"
                                       "项目的内容和未保存的更改都已恢复，请用“项目另存为…”保存。")
                            .arg(path, reason));
    QCOMPARE(projectStatus(window), QStringLiteral("项目：客户A *"));
    QCOMPARE(window->exportProfile().bid, QStringLiteral("1.5"));
    QCOMPARE(window->Edit1->text(), QStringLiteral("北京"));
    QCOMPARE(window->Memo1->toPlainText(), QStringLiteral("1. 北京鲜花\n2. 北京速递\n"));

    const QString elsewhere = m_dir->filePath(QStringLiteral("客户A2.tvq"));
    DialogScript saveAs;
    saveAs.then(DialogScript::saveAs(elsewhere));
    // Here 保存项目 opens a save dialog, which is answered with a new file name in the same folder.
    QVERIFY2(choose(window, QStringLiteral("保存项目"), saveAs), qPrintable(saveAs.report()));
    const ProjectReading read = readProject(elsewhere);
    QCOMPARE(read.project->settings.value("export/bid").toString(), QStringLiteral("1.5"));
    QCOMPARE(read.project->list, QStringLiteral("1. 北京鲜花\n2. 北京速递\n"));
}

// QTEST_MAIN creates a full QApplication, which the window's widgets need.
QTEST_MAIN(TestProjects)
#include "tst_Projects.moc"

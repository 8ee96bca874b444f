#include "DialogScript.h"
#include "Files.h"
#include "Menus.h"
#include "ProjectFlow.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "core/ProjectFile.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace testsupport;
using namespace tarvique;

namespace {

QString settingsPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tarvique/Tarvique.ini");
}

QString iniValue(const QString &key)
{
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
    QAction *action = menuAction(optionsMenu(window), item);
    if (!action)
        return false;
    action->trigger();
    return script.playedOut();
}

bool choose(TForm1 *window, const QString &item)
{
    return choose(window, item, DialogScript());
}

QString projectStatus(TForm1 *window)
{
    auto *status = window->findChild<QLabel *>(QStringLiteral("projectStatus"));
    return status && status->isVisibleTo(window) ? status->text() : QString();
}

void dropFile(QPlainTextEdit *box, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &drop);
}

} // namespace

// Campaign projects in the window: saved, opened, their settings over the settings file's,
// and nothing lost without a question.
class TestProjects : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareProcess(); }

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void cleanup() { m_window.close(); }
    void projectKeepsBoxesAndSettingsApartFromTheFile();
    void damagedProjectLeavesTheWindowAsItWas();
    void unsavedChangesAreAskedAbout_data();
    void unsavedChangesAreAskedAbout();
    void recentProjectsGreyWhatIsGone();
    void projectSettingsBecomeDefaults();

private:
    // A project 客户A saved from the window's boxes, with csv as its export format.
    QString saveClientProject();

    WindowFixture m_window;
    std::unique_ptr<QTemporaryDir> m_dir; // each test's own
};

void TestProjects::init()
{
    QFile::remove(settingsPath());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_window.open());
}

QString TestProjects::saveClientProject()
{
    if (!choose(m_window.get(), QStringLiteral("新建项目")))
        return {};
    m_window.enterKeywords(QStringLiteral("北京"), {QStringLiteral("鲜花"), QStringLiteral("速递")});
    m_window->Memo1->setPlainText(QStringLiteral("1. 北京鲜花\n"));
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
    QCOMPARE(read.project->settings.value("export/perAdgroup").toString(), QStringLiteral("5000"));
    // The project's settings never reached the settings file.
    QCOMPARE(iniValue("export/format"), QString());

    m_window->Memo1->setPlainText(QStringLiteral("changed"));
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：客户A *"));
    {
        DialogScript discard;
        discard.then(DialogScript::press(QMessageBox::Discard));
        QVERIFY2(choose(m_window.get(), QStringLiteral("新建项目"), discard), qPrintable(discard.report()));
    }
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
    QCOMPARE(m_window->exportProfile().format, ExportFormat::Txt);
    QCOMPARE(projectStatus(m_window.get()), QStringLiteral("项目：未命名项目"));

    {
        DialogScript open;
        open.then(DialogScript::saveAs(path));
        QVERIFY2(choose(m_window.get(), QStringLiteral("打开项目…"), open), qPrintable(open.report()));
    }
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
    QCOMPARE(seen.text, QStringLiteral("无法打开项目 %1\n不是 Tarvique 项目文件").arg(path));
    QCOMPARE(m_window->Edit1->text(), QStringLiteral("上海"));
    QCOMPARE(m_window->Memo2->toPlainText(), QStringLiteral("手机"));
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("1. 上海手机\n"));
    QCOMPARE(projectStatus(m_window.get()), QString());
    QVERIFY(!m_window->projects()->isOpen());
}

void TestProjects::unsavedChangesAreAskedAbout_data()
{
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
    script.then(answer == "discard" ? DialogScript::press(QMessageBox::Discard, &seen)
                                    : DialogScript::answerNamed(answer, &seen));
    QCOMPARE(m_window->close(), closed);
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    QCOMPARE(seen.text, QStringLiteral("项目“客户A”有未保存的更改。"));
    QCOMPARE(seen.defaultButton, QMessageBox::Save);
    QCOMPARE(readProject(path).project->list, listInFile);
}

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
    emit recent->aboutToShow();
    QCOMPARE(menuLayout(recent), (QStringList{gone, kept, "|", "移除不存在的项目"}));
    QCOMPARE(enabledItems(recent), (QStringList{kept, "移除不存在的项目"}));
    menuAction(recent, QStringLiteral("移除不存在的项目"))->trigger();
    emit recent->aboutToShow();
    QCOMPARE(menuLayout(recent), QStringList{kept});
    QCOMPARE(m_window->projects()->recentProjects(), QStringList{kept});
}

void TestProjects::projectSettingsBecomeDefaults()
{
    QVERIFY(!saveClientProject().isEmpty());
    QCOMPARE(iniValue("export/format"), QString());
    QVERIFY(choose(m_window.get(), QStringLiteral("将项目设置设为默认")));
    QCOMPARE(iniValue("export/format"), QStringLiteral("csv"));
    QCOMPARE(iniValue("export/perAdgroup"), QStringLiteral("5000"));
}

QTEST_MAIN(TestProjects)
#include "tst_Projects.moc"
